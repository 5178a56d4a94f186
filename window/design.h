// The launcher window's design, once for both windows: where every control
// stands, what it says, in which font, the Tab order, the window's place,
// size, colour and caption. Plain data in standard C++: the Qt and the Win32
// window build their controls from it, and their tests check the real
// controls against it.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace corvella::design {

// A rectangle in pixels at 96 DPI: left, top, width, height. A control's is
// within the window's client area.
struct Box {
  int left, top, width, height;
};

// A typeface asked for by name, with its characters' height in pixels.
struct Font {
  const char* face;
  int pixels;
  bool bold;
};

struct Colour {
  int red, green, blue;
};

enum class Kind { Label, Bevel, Button, Selector, Panel, StaticText };

// The window's own font, which controls without one of their own take.
inline constexpr Font kWindowFont{"MS Sans Serif", 11, false};

struct Control {
  const char* name;  // the control's name in TForm1
  Kind kind;
  Box box;
  const char* caption = "";  // UTF-8; a selector's starting value
  Font font = kWindowFont;
  int tab = -1;          // its place in the Tab order; -1 where Tab passes it by
  bool beneath = false;  // drawn on the window's own surface, beneath the other controls
  const char* accessibleName = nullptr;  // where the caption does not say what the control is
  // A display's widest texts, which its font must fit.
  std::array<const char*, 2> widest{};
};

// The window: its place on the screen at start (left, top) and the size of
// its client area, the designed 544 x 307 window less frame and title bar.
inline constexpr Box kWindow{190, 124, 528, 269};
// The light blue of an active title bar's gradient.
inline constexpr Colour kColour{185, 209, 234};

// Every control, in creation order, which is also stacking order: what comes
// later lies above.
inline constexpr std::array<Control, 14> kControls{{
    {.name = "Label1", .kind = Kind::Label, .box = {209, 138, 188, 20},
     .caption = "ULTIMO REBUS ESEGUITO N.", .font = {"Arial Narrow", 16, true}, .beneath = true},
    {.name = "Bevel1", .kind = Kind::Bevel, .box = {8, 192, 345, 64}, .beneath = true},
    {.name = "Bevel2", .kind = Kind::Bevel, .box = {200, 128, 313, 41}, .beneath = true},
    {.name = "Button1", .kind = Kind::Button, .box = {8, 8, 505, 57},
     .caption = "ESEGUI UN REBUS A CASO (CHIUDERE LA FINESTRA UNA VOLTA FINITO)",
     .font = {"Arial Narrow", 15, true}, .tab = 0},
    // The last-run display: empty until the first recount.
    {.name = "Button2", .kind = Kind::Button, .box = {408, 136, 97, 25}, .font = {"Arial", 16, false},
     .tab = 1, .widest = {"9999", "-1"}},
    {.name = "Button3", .kind = Kind::Button, .box = {432, 215, 81, 41}, .caption = "ESCI", .tab = 2},
    {.name = "SpinEdit1", .kind = Kind::Selector, .box = {192, 207, 33, 30}, .caption = "0",
     .font = {"Arial Narrow", 16, false}, .tab = 3, .accessibleName = "Cifra delle migliaia"},
    {.name = "SpinEdit2", .kind = Kind::Selector, .box = {232, 207, 33, 30}, .caption = "0",
     .font = {"Arial Narrow", 16, false}, .tab = 4, .accessibleName = "Cifra delle centinaia"},
    {.name = "SpinEdit3", .kind = Kind::Selector, .box = {272, 207, 33, 30}, .caption = "0",
     .font = {"Arial Narrow", 16, false}, .tab = 5, .accessibleName = "Cifra delle decine"},
    {.name = "SpinEdit4", .kind = Kind::Selector, .box = {312, 207, 33, 30}, .caption = "1",
     .font = {"Arial Narrow", 16, false}, .tab = 6, .accessibleName = "Cifra delle unità"},
    {.name = "Button4", .kind = Kind::Button, .box = {16, 200, 169, 48}, .caption = "ESEGUI IL REBUS N.",
     .font = {"Arial", 13, false}, .tab = 7},
    // The count panel, until the first recount writes the count.
    {.name = "Panel1", .kind = Kind::Panel, .box = {8, 128, 193, 41}, .caption = "0001 REBUS PRESENTI",
     .font = {"Arial Narrow", 16, false}, .widest = {"9999 REBUS PRESENTI"}},
    {.name = "StaticText1", .kind = Kind::StaticText, .box = {10, 80, 496, 17},
     .caption = "PER CHIUDERE LA FINESTRA DI GIOCO DEI REBUS USARE LA COMBINAZIONE ALT-F4 OPPURE"},
    {.name = "StaticText2", .kind = Kind::StaticText, .box = {10, 96, 347, 17},
     .caption = "PORTARE IL CURSORE DEL MOUSE IN ALTO E CLICCARE SULLA X"},
}};

// A bare number tells a screen reader's user nothing: the last-run display is
// named by this, then the number it shows.
inline constexpr const char* kLastRunName = "Ultimo rebus eseguito: ";

// The control of that name; throws std::out_of_range for a name not in the design.
const Control& Named(std::string_view name);

// The controls Tab visits, in its order.
std::vector<const Control*> TabOrder();

// A selector's starting value.
int StartingValue(const Control& selector);

bool SameFont(const Font& a, const Font& b);

// The window caption: "Corvella 1.0", then "  -  ", the author, " - " and the
// web address when either is set.
std::string WindowCaption(std::string_view author, std::string_view webAddress);

}  // namespace corvella::design
