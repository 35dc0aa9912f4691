/*
 * Finds this user's running infohost processes by their folders under the temporary base directory
 * and sends the toggle to the control socket in each, without stopping at the first that accepts.
 * A base that cannot be opened counts as nothing found.
 */
#include "toggle_command.h"

#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "control_socket.h"
#include "sanitize.h"
#include "temp_directory.h"
#include "translation.h"

namespace {

constexpr char kFolderPrefix[] = "infohost-";

} // namespace

int ToggleCommand(const std::string &name) {
    std::string base = TempDirectoryBase();
    int toggled = 0;
    if (DIR *dir = opendir(base.c_str())) {
        while (dirent *entry = readdir(dir)) {
            if (std::strncmp(entry->d_name, kFolderPrefix, sizeof kFolderPrefix - 1) != 0)
                continue;
            // Only this user's private folders: a socket elsewhere is not ours to trust.
            struct stat info{};
            // AT_SYMLINK_NOFOLLOW makes a link report as a link, so S_ISDIR refuses it. 077
            // refuses any group or other permission: 0700 passes, 0750 does not.
            if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
                info.st_uid != getuid() || (info.st_mode & 077) != 0)
                continue;
            if (SendToggle(base + "/" + entry->d_name + "/" + kControlSocketName, name))
                ++toggled;
        }
        closedir(dir);
    }
    if (toggled > 0)
        return 0;
    std::fprintf(stderr, "infohost: ");
    std::fprintf(stderr, HostText("no running infohost of this user has an instance [%s] with a template-alt"),
                 CleanText(name, Controls::ToSpace).c_str());
    std::fputc('\n', stderr);
    return 1;
}
