// Message-table numbers of the panel editor and its popups, named after
// their English texts.
#pragma once

namespace vespera::ui {

constexpr int kMsgIconLabel = 45;          // "Icon:"
constexpr int kMsgPanelLabel = 46;         // "Panel:"
constexpr int kMsgImageLabel = 47;         // "Image:"
constexpr int kMsgTextLabel = 48;          // "Text:"
constexpr int kMsgPanelPalette = 76;       // "Palette:"
constexpr int kMsgWidth = 77;              // "Width:"
constexpr int kMsgHeight = 78;             // "Height:"
constexpr int kMsgShowScreen = 102;        // "Show screen:" .. 160 "Status bits": the labels of the tabs
constexpr int kMsgBorderLine = 138;        // 138..143: "Line" .. "Composite 2"
constexpr int kMsgStatusEnabled = 152;     // 152..159: "Enabled" .. "Always zero"
constexpr int kMsgVisibility = 164;        // "Visibility"
constexpr int kMsgScreen00 = 165;          // 165..196: "Screen 00" .. "Screen 1F"
constexpr int kMsgAlignLeft = 201;         // 201..203: "Left", "Center", "Rigth"
constexpr int kMsgNewStyle = 204;          // "New style"
constexpr int kMsgEraseStyle = 205;        // "Erase style"
constexpr int kMsgPanelCaption = 206;      // "Panel editor -"
constexpr int kMsgTooManyWidgets = 217;    // "It's impossible to save the changes if there are more than 183 widgets!"
constexpr int kMsgEraseSomeWidgets = 218;  // "Erase some of them to save this panel."
constexpr int kMsgOverWidgetLimit =
    219;  // "Attention: This panel has more than 183 widgets and it will be impossible to save the changes."
constexpr int kMsgWidget = 227;             // "Widget:"
constexpr int kMsgName = 228;               // "Name:"
constexpr int kMsgColour = 264;             // "Color:"
constexpr int kMsgRed = 265;                // "Red:"
constexpr int kMsgGreen = 266;              // "Green:"
constexpr int kMsgBlue = 267;               // "Blue:"
constexpr int kMsgTransparency = 268;       // "Transparency:"
constexpr int kMsgTransparent = 269;        // "Transparent 100%", then 270 "Opaque", 271 "Opaque 50%"
constexpr int kMsgMoveToPosition = 333;     // "Move to position"
constexpr int kMsgDrawGrid = 334;           // "Draw grid"
constexpr int kMsgViewBackground = 461;     // "View"
constexpr int kMsgKeyThree = 468;           // 468..495: the keys "3" .. "Nothing"
constexpr int kMsgMpegBackground = 496;     // "View MPEG-2 background"
constexpr int kMsgNothing = 498;            // "Nothing"
constexpr int kMsgKeyZero = 499;            // 499..501: the keys "0", "1", "2"
constexpr int kMsgRelativePositions = 510;  // "Relative positions"
constexpr int kMsgLockWidget = 528;         // "Lock/Unlock widget"
constexpr int kMsgBackgroundColour = 538;   // "Background Color"
constexpr int kMsgSelectColour = 539;       // "Select Color"

}  // namespace vespera::ui
