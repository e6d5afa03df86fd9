#include "main/man_page.h"

#include <sstream>
#include <string_view>
#include <vector>

namespace carvex {
namespace {

// Column at which the help's option texts start, and the indent of a preformatted line.
constexpr size_t kTextColumn = 21;
constexpr size_t kPreformattedIndent = 23;

size_t Indent(std::string_view line) {
  const size_t i = line.find_first_not_of(' ');
  return i == std::string_view::npos ? line.size() : i;
}

// Text made safe for roff: backslashes escaped, a dash in an option name (one that starts a
// word) a real minus, and a line never starting with a control character.
std::string Roff(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '-' || text[i - 1] == '(' ||
                            text[i - 1] == '[' || text[i - 1] == '"')) {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Trim(std::string_view text) {
  const size_t a = text.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const size_t b = text.find_last_not_of(' ');
  return std::string(text.substr(a, b - a + 1));
}

// The option part of "  --flag ARG   text" set in bold (the flag) and italics (its arguments).
std::string OptionHeading(std::string_view usage) {
  std::istringstream words{std::string(usage)};
  std::string out, word;
  while (words >> word) {
    if (!out.empty()) out += " ";
    const bool flag = word[0] == '-';
    out += (flag ? "\\fB" : "\\fI") + Roff(word) + "\\fR";
  }
  return out;
}

}  // namespace

std::string ManPage(const std::string& help, const std::string& summary, const std::string& version) {
  std::vector<std::string> lines;
  {
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  std::ostringstream out;
  out << ".TH CARVEX 6 \"\" \"carvex " << version << "\" \"Games\"\n";
  out << ".SH NAME\ncarvex \\- " << Roff(summary) << "\n";
  size_t i = 0;
  // "usage: carvex [options]": what follows the program's name.
  const std::string usage = !lines.empty() ? lines[i++] : std::string();
  const size_t name = usage.find("carvex");
  const std::string arguments = name == std::string::npos ? std::string() : Trim(usage.substr(name + 6));
  out << ".SH SYNOPSIS\n.B carvex\n" << Roff(arguments) << "\n";
  out << ".SH DESCRIPTION\n";
  for (; i < lines.size() && Indent(lines[i]) == 0 && !lines[i].empty(); ++i) out << Roff(lines[i]) << "\n";

  out << ".SH OPTIONS\n";
  bool preformatted = false;
  auto endPreformatted = [&] {
    if (preformatted) out << ".fi\n";
    preformatted = false;
  };
  for (; i < lines.size() && (lines[i].empty() || Indent(lines[i]) > 0); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) break;
    const size_t indent = Indent(line);
    if (indent == 2 && line[2] == '-') {
      endPreformatted();
      // The flag, then its arguments (words that begin with a capital: FILE, K DIR, WxH) up to
      // a gap of two spaces or the first word of the text.
      size_t end = line.find(' ', 2);
      while (end != std::string::npos && end + 1 < line.size() && line[end + 1] >= 'A' && line[end + 1] <= 'Z') {
        const size_t next = line.find(' ', end + 1);
        end = next;
      }
      const std::string usage = line.substr(2, end == std::string::npos ? std::string::npos : end - 2);
      out << ".TP\n" << OptionHeading(usage) << "\n";
      if (end != std::string::npos) out << Roff(Trim(std::string_view(line).substr(end))) << "\n";
    } else if (indent >= kPreformattedIndent) {
      if (!preformatted) out << ".nf\n";
      preformatted = true;
      out << Roff(line.substr(kPreformattedIndent - 2)) << "\n";
    } else {
      endPreformatted();
      out << Roff(Trim(line.substr(std::min(indent, kTextColumn)))) << "\n";
    }
  }
  endPreformatted();

  // The paragraphs after the options.
  bool inNotes = false;
  while (i < lines.size()) {
    while (i < lines.size() && lines[i].empty()) ++i;
    if (i >= lines.size()) break;
    std::vector<std::string> paragraph;
    for (; i < lines.size() && !lines[i].empty(); ++i) paragraph.push_back(lines[i]);
    std::string heading = "NOTES";
    std::string& first = paragraph.front();
    if (first.rfind("keys", 0) == 0) heading = "KEYS";
    if (first.rfind("exit status:", 0) == 0) {
      heading = "EXIT STATUS";
      first = Trim(first.substr(12));
    }
    // Paragraphs of notes in a row share their heading.
    out << (heading == "NOTES" && inNotes ? std::string(".PP") : ".SH " + heading) << "\n";
    inNotes = heading == "NOTES";
    for (const std::string& line : paragraph) out << Roff(Trim(line)) << "\n";
  }
  return out.str();
}

}  // namespace carvex
