#include "frontends/frontend_modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace kivo {
namespace {

// Where the modules are, relative to the folder of the running program:
// beside it in a build folder, and in ../lib/kivotalk/frontends from
// PREFIX/bin when installed (CMake passes the same path it installs them
// to). Relative paths keep an unpacked or relocated tree working.
#ifndef KIVO_MODULE_DIR_FROM_BIN
#define KIVO_MODULE_DIR_FROM_BIN "../lib/kivotalk/frontends"
#endif

const char* ModuleFileName(FrontendModule module) {
  return module == FrontendModule::Window ? "kivo-window.so" : "kivo-terminal.so";
}

std::vector<std::filesystem::path> ModuleSearchPaths(FrontendModule module) {
  std::error_code error;
  // /proc/self/exe names the program itself, whatever the PATH or a symbolic
  // link said when it was started.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  std::filesystem::path folder = program.parent_path();
  return {(folder / KIVO_MODULE_DIR_FROM_BIN / ModuleFileName(module)).lexically_normal(),
          folder / ModuleFileName(module)};
}

}  // namespace

LoadedFrontend LoadFrontendModule(FrontendModule module) {
  LoadedFrontend result;
  std::vector<std::filesystem::path> candidates = ModuleSearchPaths(module);
  for (const std::filesystem::path& candidate : candidates) {
    std::error_code error;
    if (!std::filesystem::exists(candidate, error)) continue;
    // RTLD_NOW: a symbol the module misses is reported here, with a reason,
    // rather than ending the program in the middle of a run.
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      result.WhyNot = dlerror();
      return result;
    }
    auto factory = reinterpret_cast<FrontendFactory*>(dlsym(handle, kFrontendFactoryName));
    if (!factory) {
      result.WhyNot = candidate.string() + " has no " + kFrontendFactoryName;
      return result;
    }
    result.Frontend.reset(factory(result.WhyNot));
    return result;
  }
  result.WhyNot = std::string(ModuleFileName(module)) + " was not found";
  for (std::size_t i = 0; i < candidates.size(); ++i)
    result.WhyNot += (i == 0 ? " in " : " nor in ") + candidates[i].parent_path().string();
  return result;
}

}  // namespace kivo
