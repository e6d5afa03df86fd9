#pragma once
// The manual page carvex(6), written from the text `--help` prints, so the two cannot say
// different things: the usage line and the lines after it become NAME, SYNOPSIS and
// DESCRIPTION, each "  --flag ARG  text" line (and its indented continuation) an entry of
// OPTIONS, deeper indented lines keep their layout, and the paragraphs after the options
// (separated by blank lines) become KEYS, EXIT STATUS or NOTES by how they begin. The build
// writes it with `carvex_manpage` and installs it gzipped.

#include <string>

namespace carvex {

/// The page in man(7) markup. `summary` is the NAME line's text, `version` the program's.
std::string ManPage(const std::string& help, const std::string& summary, const std::string& version);

}  // namespace carvex
