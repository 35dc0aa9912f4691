/*
 * Turns the argument vector into a HostOptions in one pass from left to right. Options and
 * operands may be mixed: the first operand is the module path, and each later one is split into a
 * key and a value. Parsing stops at the first unusable argument with a reason in *error, and the
 * options read before it stay set. UnitSuffix is meant for the finished result, since a later
 * argument can still change the scale or the suffix.
 */
#include "options.h"

#include <cstring>

namespace {

// "--name=value" or "--name value": the value of option name, consuming the
// next argument in the second form. False when the argument is not name.
bool OptionValue(const char *name, int argc, char **argv, int *index, std::string *value, bool *missing) {
    const char *arg = argv[*index];
    std::size_t length = std::strlen(name);
    // A matching prefix is not enough; the character after it decides. For "--suffix",
    // "--suffix=C" and "--suffix" match, while "--suffixes" does not. Reading arg[length] stays
    // within the string, because the first length characters were equal.
    if (std::strncmp(arg, name, length) != 0)
        return false;
    // "--suffix=" matches too and gives an empty value, which is not the same as a missing one.
    if (arg[length] == '=') {
        *value = arg + length + 1;
        return true;
    }
    if (arg[length] != '\0')
        return false;
    // Returns true although there is no value: the name did match, and the caller can then report
    // a missing value instead of an unknown option. Otherwise the next argument is taken as it
    // stands, even if it begins with "-", and the caller's loop index moves past it.
    if (*index + 1 >= argc) {
        *missing = true;
        return true;
    }
    *value = argv[++*index];
    return true;
}

// Splits at the first "=": "a=b=c" gives key "a" and value "b=c", and "a=" gives an empty value.
// An argument without "=" or with nothing before it is refused. Repeated keys are kept side by
// side in their order.
bool AddSetting(const char *arg, HostOptions *options, std::string *error) {
    const char *equals = std::strchr(arg, '=');
    if (equals == nullptr || equals == arg) {
        *error = std::string("setting '") + arg + "' is not key=value";
        return false;
    }
    options->settings.emplace_back(std::string(arg, equals), std::string(equals + 1));
    return true;
}

} // namespace

// Writes only the fields that the arguments name, so the defaults are those of the HostOptions
// passed in.
bool ParseOptions(int argc, char **argv, HostOptions *options, std::string *error) {
    bool optionsEnd = false;
    bool haveModule = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // A lone "-" and an empty argument are operands, not options.
        if (!optionsEnd && arg[0] == '-' && arg[1] != '\0') {
            std::string value;
            bool missing = false;
            // Only the first "--" is consumed; after it this branch is closed, so a second one is
            // an operand.
            if (std::strcmp(arg, "--") == 0) {
                optionsEnd = true;
            } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
                options->help = true;
            } else if (std::strcmp(arg, "--info") == 0) {
                options->info = true;
            } else if (std::strcmp(arg, "--store") == 0) {
                options->printStore = true;
            } else if (std::strcmp(arg, "--celsius") == 0 || std::strcmp(arg, "-c") == 0) {
                // When both scales are given, the last one wins.
                options->celsius = true;
            } else if (std::strcmp(arg, "--fahrenheit") == 0 || std::strcmp(arg, "-f") == 0) {
                options->celsius = false;
            } else if (OptionValue("--suffix", argc, argv, &i, &value, &missing)) {
                // Checked before the length, because value is still empty when nothing followed
                // the option.
                if (missing) {
                    *error = "option --suffix needs a value";
                    return false;
                }
                // Counts bytes, not characters: a degree sign takes two in UTF-8, so with "C"
                // after it the limit of 3 is just reached. The message here and the text of
                // UsageText spell out the 3, so a change of kMaxSuffix must reach them too.
                if (value.size() > kMaxSuffix) {
                    *error = "the unit suffix '" + value + "' is longer than 3 bytes";
                    return false;
                }
                options->suffix = value;
                // Kept apart from the text so that an empty suffix given on purpose is not
                // replaced by the default.
                options->suffixGiven = true;
            } else {
                *error = std::string("unknown option ") + arg;
                return false;
            }
        } else if (!haveModule) {
            // The first operand is taken as the path whatever it looks like, so a "key=value" put
            // before the module becomes the path.
            options->modulePath = arg;
            haveModule = true;
        } else if (!AddSetting(arg, options, error)) {
            return false;
        }
    }
    // Only --help does without a module; --info still needs one. An unusable argument beside
    // --help has already failed in the loop.
    if (!haveModule && !options->help) {
        *error = "no module given";
        return false;
    }
    return true;
}

std::string UnitSuffix(const HostOptions &options) {
    if (options.suffixGiven)
        return options.suffix;
    return options.celsius ? "C" : "F";
}

// The raw string starts right behind its parenthesis, so the page has no empty first line. It is a
// literal with static lifetime, which the caller must not free.
const char *UsageText() {
    return R"(NAME
    infohost - load a weather plug-in module and show what it reports

SYNOPSIS
    infohost [OPTIONS] MODULE [KEY=VALUE ...]
    infohost --info MODULE
    infohost --help

DESCRIPTION
    infohost loads the plug-in MODULE (a path to a .so file, for example
    build/plugins/sixcast.so) and drives one instance of it through the
    plug-in contract: InitModule (where the module has it), Init with the
    settings given as KEY=VALUE arguments, one Update (which downloads when
    the module's schedule says so), GetResult, Store, Done and DoneModule.

    Entry points are bound by ordinal through the module's ModuleExports
    table (10 InitModule ... 17 Update), or by name for a module without
    that table.

    The host services offered to the module: no translation of texts; the
    time of day from the local clock; temporary file names inside a private
    directory (mode 0700) that infohost creates at start and removes at
    exit; temperatures converted from Celsius to Fahrenheit, rounded.

OPTIONS
    --info            Print the module's information (short name, title,
                      home address, description, instance size) and its
                      module description text, then stop.
    -c, --celsius     Show temperatures in degrees Celsius (the default).
    -f, --fahrenheit  Show temperatures in degrees Fahrenheit.
    --suffix TEXT     The unit suffix after every temperature, at most 3
                      bytes (default "C" or "F" after the scale).
    --store           After the results, print an empty line and the
                      settings that the module's Store wrote, as KEY=VALUE.
    -h, --help        Print this text.
    --                Ends the options; later arguments are the module and
                      the settings even if they begin with "-".

SETTINGS
    sixcast: rp5.id=NUMBER    daycast: wundgr.query=TEXT (or ICAO=CODE)
    ratefeed: cbr.list=CODES  obsfeed: ICAO=CODE

OUTPUT
    One line "KEY: VALUE" for every field of the module's output list, in
    order. A failed download shows as the single line "ERROR: TEXT".

SIGNALS
    SIGINT or SIGTERM posts the cancel semaphore: a running download ends
    at its next idle moment with an error text. A second signal ends
    infohost at once.

ENVIRONMENT
    LC_TIME, LC_ALL, LANG   The user's locale decides the order and
                            separator of dates (for example LC_TIME=de_DE.UTF-8
                            gives day.month.year).
    http_proxy, https_proxy, no_proxy
                            Proxies for the downloads, as curl uses them.
    TMPDIR                  Where the private directory is made (/tmp).
    SIXCAST_HOST, OBSFEED_HOST
                            HOST[:PORT] of a server to download from in place
                            of the service's own (a mirror or a local server).

EXIT STATUS
    0    the module ran; its results were printed
    1    the command line is unusable
    2    the module could not be loaded, or lacks an entry point
    3    Init refused the instance (1: a resource was missing,
         2: the settings are missing or invalid)
    4    the host could not prepare (directory, semaphore, field lists)
    5    GetResult did not hand over the results
    130  interrupted by SIGINT or SIGTERM

EXAMPLES
    infohost --info build/plugins/obsfeed.so
    infohost --fahrenheit build/plugins/obsfeed.so ICAO=KJFK
    LC_TIME=de_DE.UTF-8 infohost build/plugins/sixcast.so rp5.id=274
)";
}
