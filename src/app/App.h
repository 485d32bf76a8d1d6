#pragma once
namespace gk {
int RunApp(int argc, char** argv);
}  // namespace gk
