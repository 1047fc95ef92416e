// The parts' folder by where qv7pack itself is: its build tree is known when it is built
// (QV7_BUILD_TREE, QV7_SOURCE_BUILD), an installed one finds share/qv7inv beside its bin/.
#include "tools/qv7pack/commands/parts_folder.h"

#include <filesystem>
#include <system_error>

namespace qv7pack {

PartsFolder FindPartsFolder(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path self = fs::canonical("/proc/self/exe", error);
    const fs::path tree = fs::weakly_canonical(QV7_BUILD_TREE, error);
    const std::string relative = fs::relative(self, tree, error).string();
    if (!self.empty() && !error && relative.rfind("..", 0) != 0) {
        // The Windows build keeps what a zip takes apart from its build files.
        const std::string built = name == "windows" ? "windows/parts" : name;
        return {std::string(QV7_SOURCE_BUILD) + "/" + built, "scripts/" + name + ".sh build"};
    }
    const fs::path installed = self.parent_path().parent_path() / "share" / "qv7inv" / name;
    return {installed.string(), "the Debian package qv7inv (scripts/package.sh)"};
}

}  // namespace qv7pack
