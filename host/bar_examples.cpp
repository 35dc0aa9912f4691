/*
 * Builds, for each supported bar, a configuration snippet that runs the requested program.
 * BarExample picks a builder by the bar's name, and the builder joins fixed text with command
 * lines whose variable words pass through ShellWord. Where a command lands in JSON,
 * nlohmann::json's dump adds a second layer of quoting on top of the shell's, so the order is
 * shell first, JSON second. Nothing is kept between calls, and the request is only read.
 */
#include "bar_examples.h"

#include <nlohmann/json.hpp>

namespace {

// "PROGRAM [--config FILE] OPTIONS", quoted for the shell that every bar
// starts its command with.
std::string Command(const ExampleRequest &request, const std::string &options) {
    std::string command = ShellWord(request.program);
    if (!request.configPath.empty())
        command += " --config " + ShellWord(request.configPath);
    return command + " " + options;
}

std::string InstanceOption(const std::string &name) { return "--instance " + ShellWord(name); }

// The command that switches an instance to its template-alt and back in
// the infohost the bar runs.
std::string ToggleCommand(const ExampleRequest &request, const std::string &name) {
    // Unlike Command, this passes no --config, even when the request has a configPath.
    return ShellWord(request.program) + " toggle " + ShellWord(name);
}

// waybar: members of its JSON configuration object (waybar reads comments).
// The names, each as prefix + name, separated by blanks.
std::string Names(const ExampleRequest &request, const std::string &prefix, bool quoted) {
    // The empty test puts a blank before each entry but the first: instances a and b with prefix
    // "custom/" and quoted set give "custom/a" "custom/b", each in its JSON quotes.
    std::string names;
    for (const std::string &name : request.instances)
        names += (names.empty() ? "" : " ") + (quoted ? nlohmann::json(prefix + name).dump() : prefix + name);
    return names;
}

std::string Waybar(const ExampleRequest &request) {
    std::string out = "// ~/.config/waybar/config: add " + Names(request, "custom/", true) +
                      " to a modules list\n// such as \"modules-right\", and this beside the other modules "
                      "(a comma between):\n";
    // Counts by index because the last member must go without the comma that separates JSON
    // members.
    for (std::size_t i = 0; i < request.instances.size(); ++i) {
        const std::string &name = request.instances[i];
        // exec: no shell between waybar and infohost, so a signal reaches it.
        std::string exec = "exec " + Command(request, "--format waybar " + InstanceOption(name));
        // Stays empty for an instance outside toggled; otherwise it brings its own leading comma,
        // so the member before it needs none.
        std::string toggle;
        if (request.toggled.count(name) != 0)
            toggle = ",\n    \"on-click-right\": " + nlohmann::json(ToggleCommand(request, name)).dump();
        out += nlohmann::json("custom/" + name).dump() + ": {\n" + "    \"exec\": " + nlohmann::json(exec).dump() +
               ",\n    \"return-type\": \"json\",\n    \"restart-interval\": 60" + toggle + "\n}" +
               (i + 1 < request.instances.size() ? ",\n" : "\n");
    }
    // front() requires at least one instance; on an empty list it is undefined.
    return out + "// style.css can colour #custom-" + request.instances.front() + ".waiting, .stale, .error and .alert\n";
}

std::string I3bar(const ExampleRequest &request) {
    std::string options = "--format i3bar";
    // One command serves all the instances here, so without named ones no --instance is passed.
    if (request.instancesNamed) {
        for (const std::string &name : request.instances)
            options += " " + InstanceOption(name);
    }
    return "# ~/.config/i3/config (sway: ~/.config/sway/config): one block per instance; a right\n"
           "# click switches an instance with a template-alt to it and back\n"
           "bar {\n    status_command exec " +
           Command(request, options) + "\n}\n";
}

std::string I3blocks(const ExampleRequest &request) {
    std::string out = "# ~/.config/i3blocks/config\n";
    for (const std::string &name : request.instances)
        out += "\n[" + name + "]\ncommand=exec " + Command(request, "--format i3blocks " + InstanceOption(name)) +
               "\ninterval=persist\n";
    return out;
}

std::string Polybar(const ExampleRequest &request) {
    std::string out = "; ~/.config/polybar/config.ini: add " + Names(request, "", false) +
                      " to a bar's modules-right\n";
    // tail = true makes polybar keep the command running and show each new line it prints.
    for (const std::string &name : request.instances)
        out += "\n[module/" + name + "]\ntype = custom/script\nexec = " +
               Command(request, "--format polybar " + InstanceOption(name)) + "\ntail = true\n" +
               (request.toggled.count(name) != 0 ? "click-right = " + ToggleCommand(request, name) + "\n" : "");
    return out;
}

std::string Conky(const ExampleRequest &request) {
    // The comment stays outside conky.text, where conky would show it.
    std::string out = "-- ~/.config/conky/conky.conf (with a conky.text already there, add the lines\n"
                      "-- inside it); every execi starts infohost afresh and downloads: keep the\n"
                      "-- interval long\nconky.text = [[\n";
    // The interval is in seconds: 900 is a run every 15 minutes, each ended by --once.
    for (const std::string &name : request.instances)
        out += "${execi 900 " + Command(request, "--once " + InstanceOption(name)) + "}\n";
    return out + "]]\n";
}

} // namespace

std::string ShellWord(const std::string &word) {
    // An empty word counts as not plain, so it comes out as '' and does not vanish from the
    // command line.
    bool plain = !word.empty();
    for (char c : word) {
        // The cast matters because isalnum is undefined for negative char values, which UTF-8
        // bytes can be.
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string("_./:=@%+,-").find(c) == std::string::npos)
            plain = false;
    }
    if (plain)
        return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string BarExample(const std::string &bar, const ExampleRequest &request) {
    if (bar == "waybar")
        return Waybar(request);
    if (bar == "i3bar")
        return I3bar(request);
    if (bar == "i3blocks")
        return I3blocks(request);
    if (bar == "polybar")
        return Polybar(request);
    if (bar == "conky")
        return Conky(request);
    // Names match exactly, case included. Every builder returns some text, so an empty result
    // means an unknown bar.
    return {};
}
