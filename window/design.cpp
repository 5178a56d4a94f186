// The window caption rule and look-ups in the design.
#include "design.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace corvella::design {

// The reference points into kControls, so it stays valid for the whole run.
const Control& Named(std::string_view name) {
  for (const Control& control : kControls)
    if (name == control.name) return control;
  throw std::out_of_range("no control named " + std::string(name));
}

// Leaves out controls whose tab is -1 and sorts the rest: Button1 with 0 comes first, Button4 with
// 7 last.
std::vector<const Control*> TabOrder() {
  std::vector<const Control*> order;
  for (const Control& control : kControls)
    if (control.tab >= 0) order.push_back(&control);
  std::sort(order.begin(), order.end(), [](const Control* a, const Control* b) { return a->tab < b->tab; });
  return order;
}

// Reads only the first character, which must be a digit: '1' - '0' gives 1.
int StartingValue(const Control& selector) { return selector.caption[0] - '0'; }

bool SameFont(const Font& a, const Font& b) {
  // Compares the names' characters, as equal names may lie at different addresses.
  return std::strcmp(a.face, b.face) == 0 && a.pixels == b.pixels && a.bold == b.bold;
}

std::string WindowCaption(std::string_view author, std::string_view webAddress) {
  std::string caption = "Corvella " CORVELLA_VERSION;
  if (!author.empty() || !webAddress.empty())
    caption.append("  -  ").append(author).append(" - ").append(webAddress);
  return caption;
}

}  // namespace corvella::design
