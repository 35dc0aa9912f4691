// cycle_probe: a module that runs the frame end to end. Update downloads
// the address of its setting "probe.url" through the download cycle into
// the host's temporary file; the reader takes every <item> of the document
// <probe> with its <name> and <value> through the XML access functions;
// GetResult reports one field per item, or the single field "ERROR".
#include <cstdint>

#include "download_cycle.h"
#include "ecoxml.h"
#include "ecshttp.h"
#include "export.h"
#include "plugin.h"
#include "request_headers.h"
#include "text.h"
#include "xml_access.h"

namespace {

constexpr uint32_t kUrlSize = 256;
constexpr uint32_t kAreaSize = 720; // the records, or the error text in their place

struct ProbeItem {
    char name[32];
    char value[48];
};

constexpr uint32_t kMaxItems = kAreaSize / sizeof(ProbeItem);

struct ProbeInstance {
    uint32_t headers;   // request headers, or FIELD_LIST_NONE
    int32_t errorFlag;  // 1: area holds the error text
    uint32_t itemCount; // items in area
    char url[kUrlSize];
    union {
        ProbeItem items[kMaxItems];
        char errorText[kAreaSize];
    } area;
};

const HostServices *g_host = nullptr;

const PluginInfo kInfo = {
    "probe",
    sizeof(ProbeInstance),
    "Cycle probe",
    "http://127.0.0.1/",
    "Downloads a small XML document and reports its items.",
};

ProbeInstance &Instance(void *block) {
    return *static_cast<ProbeInstance *>(block);
}

uint32_t ComposeAddress(void *block, char *url, uint32_t size) {
    TextCopy(url, size, Instance(block).url);
    return 1;
}

void ReadItem(ProbeInstance &probe, uint32_t item) {
    if (probe.itemCount == kMaxItems)
        return;
    ProbeItem &record = probe.area.items[probe.itemCount++];
    ChildText(record.name, sizeof record.name, item, "name", MissingText::StoreEmpty);
    ChildText(record.value, sizeof record.value, item, "value", MissingText::StoreEmpty);
}

// Like the forecast readers, it keeps the old count when the document
// cannot be loaded: only the cycle's reset guards records that an error
// text has overwritten.
void ReadItems(void *block, char *fileName) {
    ProbeInstance &probe = Instance(block);
    uint32_t document = LoadXmlDocument(fileName);
    if (document == 0)
        return;
    probe.itemCount = 0;
    uint32_t root = XmlFindChild(document, "probe");
    uint32_t children = root != 0 ? XmlChildrenOpen(root) : 0;
    if (children != 0) {
        uint32_t child;
        while ((child = XmlChildNext(children)) != 0) {
            if (NodeNameIs(child, "item"))
                ReadItem(probe, child);
            XmlRelease(child);
        }
        XmlChildrenClose(children);
    }
    XmlRelease(root);
    XmlRelease(document);
}

} // namespace

PLUGIN_EXPORT void InitModule(const HostServices *host) {
    g_host = host;
}

PLUGIN_EXPORT void DoneModule(void) {
    g_host = nullptr;
}

PLUGIN_EXPORT const PluginInfo *GetInfo(void) {
    return &kInfo;
}

PLUGIN_EXPORT uint32_t Init(uint32_t settings, void *block) {
    ProbeInstance &probe = Instance(block);
    if (HTTPClntReqFldGet(settings, "probe.url", probe.url, kUrlSize) != 0 || probe.url[0] == '\0')
        return INIT_BAD_SETTINGS;
    probe.errorFlag = 0;
    probe.itemCount = 0;
    probe.headers = CreateRequestHeaders(kAcceptDocuments);
    return INIT_READY;
}

PLUGIN_EXPORT void Done(void *block) {
    ProbeInstance &probe = Instance(block);
    DestroyRequestHeaders(probe.headers);
}

PLUGIN_EXPORT uint32_t Store(void *block, uint32_t settings) {
    HTTPClntReqFldSet(settings, "probe.url", Instance(block).url, FIELD_SET_REPLACE);
    return 0;
}

PLUGIN_EXPORT uint32_t GetResult(void *block, const DisplayPrefs *, uint32_t output) {
    ProbeInstance &probe = Instance(block);
    if (probe.errorFlag != 0) {
        HTTPClntReqFldSet(output, "ERROR", probe.area.errorText, FIELD_SET_REPLACE);
        return 0;
    }
    for (uint32_t i = 0; i < probe.itemCount; ++i)
        HTTPClntReqFldSet(output, probe.area.items[i].name, probe.area.items[i].value, FIELD_SET_APPEND);
    return 0;
}

// No schedule: every Update downloads.
PLUGIN_EXPORT uint32_t Update(void *block, uint32_t cancelSem) {
    ProbeInstance &probe = Instance(block);
    ErrorArea area{&probe.errorFlag, probe.area.errorText, kAreaSize, &probe.itemCount};
    return RunDownloadCycle(AreaFileCycle(g_host, &probe, probe.headers, ComposeAddress, ReadItems, &area),
                            cancelSem);
}
