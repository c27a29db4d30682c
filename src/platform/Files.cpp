#include "platform/Files.h"

#include "platform/Text.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {
std::string g_modulePathForTests;
}

void SetModuleFileNameForTests(const std::string& path) { g_modulePathForTests = path; }

std::string GetModuleFileName() {
    std::vector<char> buffer(4096);
    if (!g_modulePathForTests.empty()) {
        buffer.assign(g_modulePathForTests.begin(), g_modulePathForTests.end());
        buffer.push_back(0);
    } else {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        if (n <= 0) return std::string();
        buffer[static_cast<size_t>(n)] = 0;
    }
    std::string name = Utf8ToCp932(buffer.data());
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `component` ignoring ASCII case, or empty.
std::string FindIgnoringCase(const std::string& folder, const std::string& component) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return std::string();
    std::vector<std::string> matches;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, component.c_str()) == 0) matches.emplace_back(entry->d_name);
    }
    closedir(dir);
    if (matches.empty()) return std::string();
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

}  // namespace

std::string NativePath(const char* name) {
    if (name == nullptr) return std::string();
    std::string text = Cp932ToUtf8(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (Exists(text)) return text;

    std::string result;
    size_t pos = 0;
    if (!text.empty() && text[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool searching = true;
    while (pos <= text.size()) {
        size_t slash = text.find('/', pos);
        if (slash == std::string::npos) slash = text.size();
        std::string component = text.substr(pos, slash - pos);
        pos = slash + 1;
        if (component.empty()) continue;
        std::string candidate = result + component;
        if (searching && !Exists(candidate)) {
            std::string folder = result.empty() ? std::string() : result;
            std::string found = FindIgnoringCase(folder, component);
            if (!found.empty()) {
                candidate = result + found;
            } else {
                searching = false;
            }
        }
        result = candidate;
        if (slash < text.size()) result += '/';
    }
    return result;
}

}  // namespace platform
