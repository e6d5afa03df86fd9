// carvex_manpage SUMMARY VERSION: prints the manual page carvex(6) (see main/man_page.h).

#include <cstdio>

#include "main/man_page.h"
#include "main/options.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: carvex_manpage SUMMARY VERSION\n");
    return 2;
  }
  std::fputs(carvex::ManPage(carvex::HelpText(), argv[1], argv[2]).c_str(), stdout);
  return 0;
}
