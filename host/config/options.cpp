/*
 * Turns the command line into a HostOptions and holds the help texts. ParseOptions walks argv
 * once: an argument with a leading dash is tried as a flag and then by ValueOption, which may move
 * the index past a value; the others are read by position as command, module, name or KEY=VALUE.
 * What must or must not go together is checked after the walk, when all arguments are known. A
 * failure returns false with the message in *error, and whatever was read before it stays in
 * *options.
 */
#include "options.h"
#include "suggestion.h"
#include "translation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// "--name=value" or "--name value": the value of option name, consuming the
// next argument in the second form. False when the argument is not name.
bool OptionValue(const char *name, int argc, char **argv, int *index, std::string *value, bool *missing) {
    const char *arg = argv[*index];
    std::size_t length = std::strlen(name);
    // A match of the prefix alone is not enough; the character after it decides. For "--format"
    // that is '=' in "--format=json", the closing NUL in "--format", and anything else means a
    // different, longer word.
    if (std::strncmp(arg, name, length) != 0)
        return false;
    if (arg[length] == '=') {
        *value = arg + length + 1;
        // "--format=" also ends here, with an empty value: it counts as given, not as missing, and
        // each option judges the empty text itself.
        return true;
    }
    if (arg[length] != '\0')
        return false;
    // A missing value still returns true, because the argument was this option; *missing tells the
    // two apart. When there is a next argument it is taken whatever it looks like, so "--template
    // -c" makes "-c" the template and not a unit.
    if (*index + 1 >= argc) {
        *missing = true;
        return true;
    }
    *value = argv[++*index];
    return true;
}

bool AddSetting(const char *arg, HostOptions *options, std::string *error) {
    // The first '=' splits, so the value may hold more of them: "a=b=c" is key "a" with value
    // "b=c".
    const char *equals = std::strchr(arg, '=');
    // The second test refuses an empty key ("=5"). An empty value ("a=") passes.
    if (equals == nullptr || equals == arg) {
        *error = Printed(HostText("'%s' is not KEY=VALUE"), arg);
        return false;
    }
    // The origin marks the setting as coming from the command line rather than from a line of the
    // file.
    options->settings.push_back({std::string(arg, equals), std::string(equals + 1), CommandLineOrigin()});
    return true;
}

// An option with a value: false when arg is not one of them.
bool ValueOption(int argc, char **argv, int *i, HostOptions *options, std::string *error, bool *failed) {
    // Each name here needs its own branch in the chain below. A name without one would be accepted
    // and its value dropped, since the end of the loop body reports success.
    static const char *const kNames[] = {"--config", "--format", "--template", "--instance", "--suffix",
                                         "--interval"};
    for (const char *name : kNames) {
        std::string value;
        bool missing = false;
        // When this returns false *i has not moved, so the next name is tried on the same
        // argument.
        if (!OptionValue(name, argc, argv, i, &value, &missing))
            continue;
        *failed = true;
        // *failed is already true here and is cleared only after the whole chain, so any branch
        // can report a bad value by writing *error and returning true. Returning false instead
        // would make ParseOptions call the option unknown.
        if (missing) {
            *error = Printed(HostText("option %s needs a value"), name);
            return true;
        }
        // A std::string so that == compares the text; on the two char pointers it would compare
        // addresses.
        std::string option = name;
        if (option == "--config") {
            // Given twice, the later --config wins, as for --format, --template, --suffix and
            // --interval; --instance collects its values instead.
            options->configPath = value;
        } else if (option == "--format") {
            if (!ParseFormat(value, &options->format)) {
                *error = Printed(HostText("unknown format '%s' (text, json, waybar, i3bar, i3blocks, polybar)"),
                                 value.c_str());
                return true;
            }
        } else if (option == "--template") {
            options->shortTemplate = value;
        } else if (option == "--instance") {
            options->instances.push_back(value);
        } else if (option == "--suffix") {
            if (!ParseSuffix(value, &options->suffix, error))
                return true;
            // Set only once ParseSuffix has accepted the text, so the flag never stands for a
            // refused suffix.
            options->suffixGiven = true;
        } else if (option == "--interval") {
            char *end = nullptr;
            long seconds = std::strtol(value.c_str(), &end, 10);
            // The empty test is needed because strtol then leaves end at the closing NUL, just as
            // after a full read. "30s" fails on the 's', and digits too large for a long come back
            // as LONG_MAX, which is above 60.
            if (value.empty() || *end != '\0' || seconds < 1 || seconds > 60) {
                *error = HostText("--interval takes whole seconds from 1 to 60");
                return true;
            }
            // The range test above must come first: cast to unsigned, a negative number would turn
            // into a huge interval.
            options->intervalSeconds = static_cast<unsigned>(seconds);
        }
        *failed = false;
        return true;
    }
    // No name matched: neither *i nor *failed was touched, and the caller goes on to its unknown
    // option message.
    return false;
}

// The option a mistyped one may be a slip of ("--fromat", "--instanse").
std::string UnknownOptionHint(const std::string &option) {
    // Only the source of suggestions; what is accepted is decided in ParseOptions and kNames. A
    // new option has to be added here as well to be suggested. The short forms and --info are not
    // in it, so they are not offered.
    static const std::vector<std::string> kOptions = {
        "--config", "--once",    "--demo",     "--format",  "--template", "--instance", "--celsius",
        "--fahrenheit", "--suffix", "--interval", "--store", "--help", "--version"};
    // The value is cut off before the comparison: "--fromat=json" is looked up as "--fromat".
    // Without a '=' find gives npos and the whole word stays.
    std::string name = option.substr(0, option.find('='));
    std::string near = NearestName(name, kOptions);
    // Starts with "; " because the caller appends it to its own message. With no near name it is
    // empty and the message stands alone.
    return near.empty() ? std::string() : "; " + Printed(HostText("did you mean %s?"), near.c_str());
}

} // namespace

// Expects *options fresh from its defaults: the empty module, bar and toggleName and the unset
// unitsGiven and helpAll are what tell it which arguments are still to come.
bool ParseOptions(int argc, char **argv, HostOptions *options, std::string *error) {
    bool optionsEnd = false;
    bool commandSeen = false;
    // Starts after the program's name. ValueOption gets the address of i and raises it when it
    // takes the next argument as a value, so that argument is not read a second time here.
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        std::string a = arg;
        bool failed = false;
        // A lone "-" is not an option and is read by position, like everything after "--".
        if (!optionsEnd && arg[0] == '-' && arg[1] != '\0') {
            if (a == "--") {
                optionsEnd = true;
            } else if (a == "--help" || a == "-h") {
                options->command = Command::Help;
                // Returns without reading further and without the checks at the end, so "--help
                // --bogus" shows the help. A fault before it is still reported first: "--bogus
                // --help" fails.
                return true;
            } else if (a == "--version") {
                options->command = Command::Version;
                return true;
            } else if (a == "--info") { // the older spelling of "info"
                options->command = Command::Info;
                // Counts as the command word, so in "--info sixcast" the next word can only be the
                // module.
                commandSeen = true;
            } else if (a == "--once") {
                options->once = true;
            } else if (a == "--demo") {
                options->demo = true;
            } else if (a == "--store") {
                options->printStore = true;
            } else if (a == "--celsius" || a == "-c" || a == "--fahrenheit" || a == "-f") {
                bool celsius = a == "--celsius" || a == "-c";
                // Compared with the unit given before, if any: "-c --celsius" repeats itself and
                // passes, "-c -f" is refused. The test must come before the assignment below,
                // which would hide the difference.
                if (options->unitsGiven && options->celsius != celsius) {
                    *error = HostText("-c (--celsius) and -f (--fahrenheit) contradict each other: give one");
                    return false;
                }
                options->celsius = celsius;
                options->unitsGiven = true;
            } else if (ValueOption(argc, argv, &i, options, error, &failed)) {
                // ValueOption has written *error by now; this only passes the failure on.
                if (failed)
                    return false;
            } else {
                *error = Printed(HostText("unknown option %s"), a.c_str()) + UnknownOptionHint(a);
                return false;
            }
            // Options never reach the tests by position below, so they may stand before, between
            // or after the command, the module and its settings.
            continue;
        }
        // A command word counts only as the first word by position. Once a command or a module has
        // been read, "help" is an ordinary argument.
        if (!commandSeen && options->module.empty() && a == "help") {
            options->command = Command::Help;
            commandSeen = true;
        } else if (options->command == Command::Help && a == "all" && !options->helpAll) {
            // Taken once: in "help all all" the second "all" finds helpAll set and goes on to the
            // error below.
            options->helpAll = true;
        } else if (options->command == Command::Help) {
            *error = Printed(HostText("help takes only 'all', not '%s'"), a.c_str());
            return false;
        } else if (!commandSeen && options->module.empty() &&
            (a == "run" || a == "check" || a == "settings" || a == "info" || a == "example" || a == "forget" ||
             a == "toggle")) {
            // Example is what remains when no other word matched. A word added to the condition
            // above needs its own arm here, or it would run as "example".
            options->command = a == "run"        ? Command::Run
                               : a == "check"    ? Command::Check
                               : a == "settings" ? Command::Settings
                               : a == "info"     ? Command::Info
                               : a == "forget"   ? Command::Forget
                               : a == "toggle"   ? Command::Toggle
                                                 : Command::Example;
            // From here on a command word is an ordinary name, so "run check" runs a module called
            // "check".
            commandSeen = true;
        } else if (options->command == Command::Forget) {
            // Goes into the same list as --instance, so "forget a --instance b" names both. No
            // name at all is accepted here, as forget then means everything.
            options->instances.push_back(a); // the instances whose values go
        } else if (options->command == Command::Toggle && options->toggleName.empty()) {
            options->toggleName = a;
        } else if (options->command == Command::Example && options->bar.empty()) {
            // Any word is taken here; whether it is a known bar is checked after the loop, where a
            // missing one is caught too.
            options->bar = a;
        } else if (options->module.empty() && options->command != Command::Settings &&
                   options->command != Command::Check && options->command != Command::Example) {
            // The first word left over is the module, even one with a '=': "rp5.id=27612 sixcast"
            // takes "rp5.id=27612" as the module and then fails on "sixcast", which is not
            // KEY=VALUE. Check, settings and example take no module, so a surplus word there ends
            // as an unexpected argument.
            options->module = a;
        } else if (options->command != Command::Run) {
            *error = Printed(HostText("unexpected argument '%s'"), a.c_str());
            return false;
        } else if (!AddSetting(arg, options, error)) {
            // Only run gets this far, with its module already named: every further word must be a
            // KEY=VALUE setting for it.
            return false;
        }
    }
    // The checks from here on need the whole command line: --once may follow --store, and --config
    // may follow the module.
    if (options->command == Command::Example) {
        const std::vector<std::string> &bars = ExampleBars();
        // An empty bar is not in the list either, so this one search catches both a missing and an
        // unknown name; the message below tells them apart.
        if (std::find(bars.begin(), bars.end(), options->bar) == bars.end()) {
            *error = options->bar.empty()
                         ? std::string(HostText("example needs a bar")) +
                               ": infohost example waybar|i3bar|i3blocks|polybar|conky"
                         : Printed(HostText("no example for '%s'"), options->bar.c_str()) +
                               SuggestionText(options->bar, bars, "", "");
            return false;
        }
    }
    // Without this test a bare "toggle" would go on with an empty instance name.
    if (options->command == Command::Toggle && options->toggleName.empty()) {
        *error = HostText("toggle needs an instance's name: infohost toggle NAME");
        return false;
    }
    // Both flags are only noted in the loop, so "--store --once" and "--once --store" are equally
    // good.
    if (options->printStore && !options->once) {
        *error = HostText("--store prints the settings after a --once round: give --once too");
        return false;
    }
    if (options->command == Command::Info && options->module.empty()) {
        *error = HostText("info needs a module: infohost info sixcast");
        return false;
    }
    // A module on the command line stands in for the file's instances, so the two would compete.
    // The test does not look at the command: "info sixcast --config FILE" is refused as well.
    if (!options->module.empty() && !options->configPath.empty()) {
        *error = HostText("name a module on the command line or use --config, not both");
        return false;
    }
    // An empty configPath counts as not given, so "--config=" passes this test and the one above.
    if (options->demo && (!options->module.empty() || !options->configPath.empty())) {
        *error = HostText("--demo runs its own configuration: no module and no --config with it");
        return false;
    }
    return true;
}

const std::vector<std::string> &CommandNames() {
    static const std::vector<std::string> kCommands = {"run", "check", "settings", "info", "example", "help"};
    return kCommands;
}

// The one list that ParseOptions checks a bar against and draws its suggestions from. The bars are
// also spelled out in its "example needs a bar" message and in both help texts, which have to
// follow by hand. The vector is static, so the reference stays good after the return.
const std::vector<std::string> &ExampleBars() {
    static const std::vector<std::string> kBars = {"waybar", "i3bar", "i3blocks", "polybar", "conky"};
    return kBars;
}

// One single text for HostText, line breaks and columns included. Nothing ties it to the parser: a
// command or option added to ParseOptions must be entered here and in FullHelpText too.
const char *UsageText() {
    return HostText(R"(Usage: infohost [run] [OPTIONS] [MODULE KEY=VALUE ...]
       infohost check | settings | info MODULE | example BAR | help [all]
       infohost forget [NAME ...] | toggle NAME

infohost shows weather and exchange rates from its plug-in modules in a
terminal or a status bar and keeps running. Each instance is a [section]
of ~/.config/infohost/config.ini (or of --config FILE).

Commands:
  run        (the default) run the file's instances, or MODULE alone
  check      start and end every instance, downloading nothing
  settings   print the settings as the modules read them back
  info       what MODULE reads and reports
  example    a snippet for BAR: waybar, i3bar, i3blocks, polybar or conky
  forget     remove the kept values and shared replies (or those of NAME)
  toggle     switch instance NAME to its template-alt and back
  help       this text; "infohost help all" prints the whole reference,
             as does the manual (man infohost)

Options:
  --config FILE     the configuration file
  --once            one round, then exit (1 when an instance shows an error)
  --demo            offline: every module answered from sample documents
  --format FORMAT   text, json, waybar, i3bar, i3blocks or polybar
  --template TEXT   the bars' short text: '{Temperature} {Wind}', '{icon}'
  --instance NAME   only the instance [NAME] (give it again for more)
  -c, -f            degrees Celsius (--celsius) or Fahrenheit (--fahrenheit)
  --suffix TEXT     the unit after every temperature (at most 3 bytes)
  --interval SECS   ask every SECS seconds (1 to 60), not every minute
  --store           with --once: print the settings after the output
  -h, --help        this text; --version: the version and its libraries

Modules: sixcast, daycast, ratefeed, obsfeed, meteocast, alertfeed, ecbrates,
metarfeed, metnocast ("infohost info MODULE" names what each reads).

Try:
  infohost --demo --once
  infohost --once meteocast place=Berlin
  infohost check && infohost example waybar
)");
}

// Built anew at each call and owned by the caller, unlike the pointer UsageText returns. The
// paragraphs are only wrapped in HostWord in the array; HostText is applied to them one by one in
// the loop at the end, so each must stay a text of its own.
std::string FullHelpText() {
    // A paragraph per text of the catalog.
    const char *const kParagraphs[] = {
        HostWord(R"(Usage: infohost [run] [OPTIONS]
       infohost [run] [OPTIONS] MODULE [KEY=VALUE ...]
       infohost --demo [--once] [OPTIONS]
       infohost check [--config FILE]
       infohost settings [--config FILE]
       infohost info MODULE
       infohost example BAR [--config FILE] [--instance NAME ...]
       infohost forget [--config FILE] [NAME ...]
       infohost toggle NAME
       infohost help [all] | --help | --version
)"),
        HostWord(R"(infohost shows weather forecasts, weather reports and exchange rates from
its plug-in modules in a terminal or a status bar (waybar, i3bar, i3blocks,
polybar, conky). It keeps running, asks every module for news at least once
a minute and prints a new output whenever something changed.
)"),
        HostWord(R"(Commands:
  run        (the default) run every instance of the configuration file, or
             the one MODULE named with its KEY=VALUE settings
  check      load each module and start and end every instance of the file,
             downloading nothing: one line per problem, else "N instances
             ready" (exit status 0, 2 or 3 as run would give)
  settings   print [display], [network] and each instance's settings as its
             module reads them back, ready to paste into the file
  info       what MODULE is, who made it, the settings it reads and the
             fields it reports (--info is the older spelling)
  example    a snippet for BAR's configuration (waybar, i3bar, i3blocks,
             polybar, conky) that runs this program for the instances
  forget     remove the kept values and the shared replies: all of them, or
             those of the instances NAME of the file
  toggle     switch the short text of instance NAME between its template
             and its template-alt in every running infohost of this user
             (through the socket "control" in its private folder): waybar's
             and polybar's right click; in i3bar a right click does it
  help       a summary of this text; help all: this text
)"),
        HostWord(R"(Options:
  --config FILE     the configuration file (default:
                    $XDG_CONFIG_HOME/infohost/config.ini, else
                    ~/.config/infohost/config.ini)
  --once            one round, then exit: 0 when every instance has data, 1
                    when any shows an error, also beside kept values shown
                    stale (i3blocks format: 33)
  --demo            fully offline: one instance of each module, answered by
                    a local server with sample documents (try it with
                    --format waybar, or LANGUAGE=ru)
  --format FORMAT   text (the default), json, waybar, i3bar, i3blocks, polybar
  --template TEXT   the short text of the bar formats, fields picked by key:
                    '{Temperature} {Wind}', '{Temperature@2}' (step 2),
                    {name} {status} {age} {icon}, {{ }} for braces (a
                    missing key, and {-}, show as nothing); the template's
                    own text (%{F#...}, Pango) passes untouched
  --instance NAME   run and show only the instance [NAME] of the file; give
                    it again for more (they keep the file's order)
  -c, --celsius     temperatures in degrees Celsius (overrides [display])
  -f, --fahrenheit  temperatures in degrees Fahrenheit (not with -c)
  --suffix TEXT     the unit after every temperature, at most 3 bytes (°C)
  --interval SECS   ask the modules every SECS seconds (1 to 60) instead of
                    at the start of every minute
  --store           with --once (only): print the settings after the output
  -h, --help        this text
  --version         the version and the libraries it runs on
)"),
        HostWord(R"(Modules: sixcast (rp5 forecast, rp5.id), daycast (daily forecast,
wundgr.query), ratefeed (central bank exchange rates, cbr.list), obsfeed
(METAR weather report, ICAO), meteocast (Open-Meteo weather, hourly and
daily forecast, air quality: latitude and longitude, or place; days, hours,
air, wind, pressure), alertfeed (official weather warnings: source = nws
with latitude and longitude or place, or source = meteoalarm with country
and region), ecbrates (the European Central Bank's euro reference rates,
list; base), metarfeed (METAR of any station from the Aviation Weather
Center, ICAO), metnocast (MET Norway's forecast with meteocast's fields,
latitude and longitude; days, hours, contact). A module is named, or given
as a path to its .so file. Named modules are looked for in
$INFOHOST_PLUGIN_DIR, then next to the program (../plugins,
../lib/infohost/plugins).
)"),
        HostWord(R"(The configuration file (';' or '#' starts a comment, at the start of a line
or after a blank; a value in double quotes keeps everything between them;
keys and section names compare regardless of case; UTF-8):
  [display]
  units = C             ; C or F
  suffix = °C           ; at most 3 bytes after every temperature
  color-stale = #e5c07b ; the bars' colours (color-ok, -stale, -error, -alert)
  tooltip-lines = 40    ; waybar's tooltip
  icons = unicode       ; {icon}: unicode, nerd or none
  wind = km/h           ; m/s, km/h, mph, kn (default: m/s for C, mph for F)
  pressure = hPa        ; hPa, mmHg, inHg (default: hPa for C, inHg for F)
  notify = alert, error ; desktop notifications (an instance's notify-when =
                        ; FIELD OP NUMBER tells of a crossing)

  [network]
  proxy = http://proxy.example:3128   ; else http_proxy/https_proxy/no_proxy
  connect-timeout = 30  ; seconds
  stall-timeout = 60    ; seconds without a byte from the server
  deadline = 120        ; seconds one download may take in all
  share = 300           ; seconds a reply serves every infohost of yours when
                        ; its server gives no max-age (0: every run asks)

  [moscow]              ; an instance: any name of letters, digits, . - _
  module = sixcast
  rp5.id = 27612
  template = {icon} {Temperature}   ; the bars' short text of this instance
  template-alt = {Temperature@2}    ; the other short text: a right click
  color-when = Temperature < 0 : #88c0ff  ; the first rule that holds colours
  class-when = Temperature < 0 : cold     ; waybar's class, the same way
  standin = moscow-now  ; its values, marked, while this one fails
  standin-after = 600   ; seconds of stale values before they show (default)
)"),
        HostWord(R"(A failed download keeps the last values, shown as stale with their age
beside the error. The last good values of every instance are kept in
$XDG_STATE_HOME/infohost (~/.local/state/infohost) and shown at once at the
next start, also by --once, until its download (stale when older than the
module's update period, dropped after a week); replies are shared through
$XDG_CACHE_HOME/infohost (~/.cache/infohost). Both are yours alone (0600
files in 0700 folders); --demo uses neither. SIGINT, SIGTERM, SIGHUP and
SIGQUIT cancel a running download and end infohost cleanly (exit status
0), as does a bar that goes away (SIGPIPE). Temporary files live in a
private folder under $XDG_RUNTIME_DIR (else $TMPDIR or /tmp) that is
removed at exit.
Every instance runs on its own, so a slow service holds up only itself;
the first output comes at once, "waiting" where nothing arrived yet.
After a failed download infohost ends the instance and starts it afresh,
which downloads at once: after 15 s, 30 s, 1, 2 and 5 min, then every
10 min until a download succeeds (never more often than every 15 s).
SIGUSR1 does the same for every instance now: kill -USR1 $(pidof infohost).
)"),
        HostWord(R"(Environment: LANGUAGE (the language of the messages and the modules'
words: LANGUAGE=ru), LC_TIME (the order of dates: LC_TIME=de_DE.UTF-8 gives
day.month.year), SIXCAST_HOST, DAYCAST_HOST, RATEFEED_HOST, OBSFEED_HOST,
METEOCAST_HOST, ALERTFEED_HOST, ECBRATES_HOST, METARFEED_HOST, METNOCAST_HOST
(HOST[:PORT] of a mirror or local server in place of the service's own).
)"),
        HostWord(R"(Exit status: 0 done; 1 an instance shows an error (--once); 2 the command
line or the configuration is unusable; 3 a module cannot be loaded or
refused its settings; 4 the host cannot prepare; 5 the output cannot be
written; 33 an error in the i3blocks format (--once).
)"),
        HostWord(R"(Status bars: infohost example waybar (or i3bar, i3blocks, polybar, conky)
prints a snippet to paste into the bar's configuration, with this
program's path and the instances of the file: waybar runs
"exec .../infohost --format waybar --instance NAME" with "return-type":
"json" and a style for its states; i3blocks format=json with
interval=persist; polybar tail = true and the fonts for the symbols; i3bar
status_command; conky texeci.
)"),
        HostWord(R"(Examples:
  infohost --demo --once
  infohost --once sixcast rp5.id=27612
  infohost --once --fahrenheit obsfeed ICAO=KDEN
  infohost --format waybar --template '{Temperature} {Wind}' --instance moscow
  infohost info obsfeed
  infohost check
  infohost example waybar
)"),
    };
    std::string text;
    // Each paragraph ends with its own line end, so the "\n" put before the next one makes an
    // empty line between them. The first gets none, and the text ends without a blank line.
    for (const char *paragraph : kParagraphs)
        text += (text.empty() ? "" : "\n") + std::string(HostText(paragraph));
    return text;
}
