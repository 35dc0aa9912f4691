// A module that a test loads by its bare name: it tells which folder of the
// library search path its copy was built into.
extern "C" __attribute__((visibility("default"))) int SearchModuleFolder() { return SEARCH_MODULE_FOLDER; }
