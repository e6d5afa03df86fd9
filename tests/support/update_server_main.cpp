// update_server: the loopback update server of the tests as a program, to watch the game update
// against a misbehaving server by hand.
//
//   update_server --root RELEASE [--port 8000] [--platform Linux] [--slow BYTES_PER_SECOND]
//                 [--force-update] [--unsigned-hashes] [--corrupt NAME] [--missing NAME] [--truncate NAME]
//                 [--oversize NAME] [--die NAME]
//   carvex --update-url 'http://127.0.0.1:8000/{0}.json'
//
// NAME is a resource's asset path ("Assets/Project/DataTables/LevelMapInfo.bytes") or "*".

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/update_server.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
}

int main(int argc, char** argv) {
  std::string root, platform = "Linux";
  int port = 8000;
  carvex::test::UpdateServer::Switches switches;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--force-update") {
      switches.forceUpdate = true;
      continue;
    }
    if (arg == "--unsigned-hashes") {
      switches.unsignedHashes = true;
      continue;
    }
    if (!value) {
      std::fprintf(stderr, "update_server: %s needs a value (see the top of update_server_main.cpp)\n", arg.c_str());
      return 2;
    }
    ++i;
    if (arg == "--root") root = value;
    else if (arg == "--port") port = std::atoi(value);
    else if (arg == "--platform") platform = value;
    else if (arg == "--slow") switches.bytesPerSecond = std::atoll(value);
    else if (arg == "--corrupt") switches.corruptResource = value;
    else if (arg == "--missing") switches.missingResource = value;
    else if (arg == "--truncate") switches.truncatedResource = value;
    else if (arg == "--oversize") switches.oversizedResource = value;
    else if (arg == "--die") switches.dyingResource = value;
    else {
      std::fprintf(stderr, "update_server: unknown option '%s'\n", arg.c_str());
      return 2;
    }
  }
  if (root.empty()) {
    std::fprintf(stderr, "usage: update_server --root RELEASE [--port N] [switches]\n");
    return 2;
  }
  carvex::test::UpdateServer server(root, platform);
  server.SetSwitches(switches);
  if (!server.Start(port)) {
    std::fprintf(stderr, "update_server: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("update_server: serving %s; version address %s\n", root.c_str(), server.VersionUrl().c_str());
  std::fflush(stdout);
  std::signal(SIGINT, [](int) { g_stop = 1; });
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return 0;
}
