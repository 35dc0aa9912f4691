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
    return ShellWord(request.program) + " toggle " + ShellWord(name);
}

// waybar: members of its JSON configuration object (waybar reads comments).
// The names, each as prefix + name, separated by blanks.
std::string Names(const ExampleRequest &request, const std::string &prefix, bool quoted) {
    std::string names;
    for (const std::string &name : request.instances)
        names += (names.empty() ? "" : " ") + (quoted ? nlohmann::json(prefix + name).dump() : prefix + name);
    return names;
}

// A name as a CSS identifier: waybar's widget name is "custom-" + name; a
// character outside [A-Za-z0-9_-] is escaped with a backslash.
std::string CssName(const std::string &name) {
    std::string out;
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? std::string(1, c)
                                                                                    : std::string("\\") + c;
    return out;
}

std::string Waybar(const ExampleRequest &request) {
    std::string out = "// ~/.config/waybar/config: add " + Names(request, "custom/", true) +
                      " to a modules list\n// such as \"modules-right\", and this beside the other modules "
                      "(a comma between):\n";
    for (std::size_t i = 0; i < request.instances.size(); ++i) {
        const std::string &name = request.instances[i];
        // exec: no shell between waybar and infohost, so a signal reaches it.
        std::string exec = "exec " + Command(request, "--format waybar " + InstanceOption(name));
        std::string toggle;
        if (request.toggled.count(name) != 0)
            toggle = ",\n    \"on-click-right\": " + nlohmann::json(ToggleCommand(request, name)).dump();
        out += nlohmann::json("custom/" + name).dump() + ": {\n" + "    \"exec\": " + nlohmann::json(exec).dump() +
               ",\n    \"return-type\": \"json\",\n    \"restart-interval\": 60" + toggle + "\n}" +
               (i + 1 < request.instances.size() ? ",\n" : "\n");
    }
    // waybar's default style sets modules side by side without room and
    // shows every class alike: the status is seen only with a style.
    out += "\n/* ~/.config/waybar/style.css: room around each instance, and its status seen */\n";
    for (const std::string &name : request.instances) {
        std::string id = "#custom-" + CssName(name);
        out += id + " { padding: 0 8px; margin: 0 4px; }\n" + id + ".waiting { opacity: 0.6; }\n" + id +
               ".stale { color: #e5c07b; }\n" + id + ".error { color: #ff6b6b; }\n" + id +
               ".alert { color: #ff6b6b; font-weight: bold; }\n";
    }
    return out;
}

std::string I3bar(const ExampleRequest &request) {
    std::string options = "--format i3bar";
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
    std::string out = "# ~/.config/i3blocks/config (i3blocks 1.4 and later: each line a JSON object,\n"
                      "# so the colour of every state shows)\n";
    for (const std::string &name : request.instances)
        out += "\n[" + name + "]\ncommand=exec " + Command(request, "--format i3blocks " + InstanceOption(name)) +
               "\nformat=json\ninterval=persist\n";
    return out;
}

std::string Polybar(const ExampleRequest &request) {
    // polybar draws a symbol only from a font it is told of: it has no
    // fallback of its own.
    std::string out = "; ~/.config/polybar/config.ini: add " + Names(request, "", false) +
                      " to a bar's modules-right, and to that bar\n"
                      "; a font for the weather symbols (Debian: fonts-symbola or fonts-noto-color-emoji):\n"
                      ";   font-1 = Symbola:size=10;2\n"
                      ";   font-2 = Noto Color Emoji:scale=10;2\n";
    for (const std::string &name : request.instances)
        out += "\n[module/" + name + "]\ntype = custom/script\nexec = " +
               Command(request, "--format polybar " + InstanceOption(name)) + "\ntail = true\n" +
               (request.toggled.count(name) != 0 ? "click-right = " + ToggleCommand(request, name) + "\n" : "");
    return out;
}

std::string Conky(const ExampleRequest &request) {
    // The comment stays outside conky.text, where conky would show it.
    // texeci runs the command on a thread of its own: execi would hold the
    // whole window while a download hangs.
    std::string out = "-- ~/.config/conky/conky.conf (with a conky.text already there, add the lines\n"
                      "-- inside it). Each texeci starts a one-shot infohost, which downloads every\n"
                      "-- time and shows the newest data or the error, never a stale value: keep the\n"
                      "-- interval long.\nconky.text = [[\n";
    for (const std::string &name : request.instances)
        out += "${texeci 900 " + Command(request, "--once " + InstanceOption(name)) + "}\n";
    return out + "]]\n";
}

} // namespace

std::string ShellWord(const std::string &word) {
    bool plain = !word.empty();
    for (char c : word) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string("_./:=@%+,-").find(c) == std::string::npos)
            plain = false;
    }
    if (plain)
        return word;
    std::string quoted = "'";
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
    return {};
}
