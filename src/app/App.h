#pragma once
#include <memory>

#include "app/AppLoop.h"
#include "app/CommandLine.h"
#include "platform/Backend.h"

namespace gk {

int RunApp(int argc, char** argv);

// RunApp in steps, for a host that owns the frame loop (a browser's
// animation frames): start, one tick per frame while it returns true, end.
struct AppSession {
  AppOptions opts;
  std::unique_ptr<Backend> backend;
  std::unique_ptr<AppLoop> runner;  // keeps a reference to opts
  bool begun = false;
};
// nullptr when the program is done before its first frame; `exitCode` says how.
std::unique_ptr<AppSession> StartApp(int argc, char** argv, int& exitCode);
bool TickApp(AppSession& app, float dt);
// Ends the run and shuts the program down; returns its exit code.
int EndApp(std::unique_ptr<AppSession> app);

}  // namespace gk
