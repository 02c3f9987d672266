/*
 * Runs the mhwobj command: RunMhwObj checks the arguments, picks the family's dump function from
 * Families(), reads the whole file into one node of a fresh tree, and hands that node to the dump
 * together with a Run that holds the options and both streams. Each dump builds its family's model
 * from the node, prints a header line and one line per entry, and writes a BMP when --bmp is
 * given. With --out, every family but still saves its model back into the node first, so that
 * WriteOut then writes the re-encoded bytes. Exit codes are 0 on success, 1 for a refused object
 * or a failed read or write, and 2 for a usage error.
 */
#include "objects/tools/ObjectDump.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "base/files/SafeFile.h"
#include "base/text/HexText.h"
#include "firmware/crc/Crc32.h"
#include "firmware/raster/Blend.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/IconLibrary.h"
#include "objects/model/Image.h"
#include "objects/model/ImageBmp.h"
#include "objects/model/ImageDraw.h"
#include "objects/model/ImagePictureSource.h"
#include "objects/model/Palette.h"
#include "objects/model/Panel.h"
#include "objects/model/PanelRender.h"
#include "objects/model/Still.h"
#include "objects/model/Strings.h"

namespace vespera {

namespace {

// The object families' forms; the script families' (class, app, script) are their own program's.
constexpr char kUsage[] = "usage: mhwobj FAMILY FILE [--out OUT] [--bmp PICTURE]\n"
                          "  FAMILY: panel, image, icons, palette, strings, still\n";
// Side in pixels of one palette swatch: the 16 entries are laid out 4 by 4, which gives a 64x64
// picture.
constexpr int kSwatch = 16;

// An empty outPath or bmpPath means that output was not asked for.
struct Options {
  std::string file;
  std::string outPath;
  std::string bmpPath;
};

// Refuse prints its message and returns 1, so a dump can stop with `return run.Refuse(...)`.
struct Run {
  Options options;
  std::ostream& out;
  std::ostream& err;

  int Refuse(const std::string& message) {
    err << message << "\n";
    return 1;
  }
  // Writes the node's stored bytes to --out.
  int WriteOut(const TTreeNode* node) {
    // Without --out this returns 0, so that each dump can end on `return run.WriteOut(node)`.
    if (options.outPath.empty()) return 0;
    const TNodeData* d = node->Data();
    std::string error;
    // Writes exactly d->Size bytes of the node's data. A failure is reported with the path in
    // front and gives exit code 1.
    if (!WriteFileReplacing(options.outPath,
                            std::string_view(reinterpret_cast<const char*>(d->data()), static_cast<std::size_t>(d->Size)),
                            &error))
      return Refuse(options.outPath + ": " + error);
    return 0;
  }
  int WriteBmp(const Raster24& picture) {
    if (options.bmpPath.empty()) return 0;
    std::string error;
    if (!WriteBmpFile(options.bmpPath, MakeBmp24(picture), &error)) return Refuse(options.bmpPath + ": " + error);
    return 0;
  }
};

// Printed as 8 hex digits, so two dumps can be compared without printing any pixels.
std::uint32_t CrcOf(const std::vector<std::uint8_t>& bytes) {
  return Crc32(static_cast<std::uint32_t>(bytes.size()), bytes.data());
}

std::string Size(std::uint32_t w, std::uint32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// Every entry gets level i*17 with mode 1, so entry 1 is 17 and entry 15 is 255. Every picture in
// this file is drawn with this palette.
PaletteEntries GreyRamp() {
  PaletteEntries p;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto level = static_cast<std::uint8_t>(i * 17);
    p[i] = PaletteEntry{level, level, level, 1};
  }
  return p;
}

// Falls back to the number when WidgetTypeName gives an empty name; for example, 99 becomes
// "type99".
std::string TypeName(std::uint8_t type) {
  const std::string name = WidgetTypeName(type);
  return name.empty() ? "type" + std::to_string(type) : name;
}

// One line per element: its index, type, two corners, screens as 8 hex digits, style count, and
// escaped name and first text.
int DumpPanel(Run& run, TTreeNode* node) {
  std::string error;
  auto panel = TMHWPanel::Create(node, PanelSettings{}, &error);
  if (!panel) return run.Refuse(error);
  run.out << "panel " << panel->Elements.size() << "\n";
  for (std::size_t i = 0; i < panel->Elements.size(); ++i) {
    const TElemento& e = panel->Elements[i];
    run.out << i << " " << TypeName(e.WidgetType) << " " << e.X1 << " " << e.Y1 << " " << e.X2 << " " << e.Y2 << " "
            << UpperHexText(e.Screens, 8) << " " << e.Styles.size() << " name=" << EscapeBytes(e.Name)
            << " text=" << EscapeBytes(e.Texts[0]) << "\n";
  }
  if (!run.options.bmpPath.empty()) {
    ModelPictureSource pictures;
    PanelRenderer renderer;
    renderer.SetPictureSource(&pictures);
    // Every element is rendered, in index order 0 to n-1.
    std::vector<int> items(panel->Elements.size());
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = static_cast<int>(i);
    const int w = panel->PanelWidth, h = panel->PanelHeight;
    renderer.Render(*panel, items, GreyRamp(), PreviewView{w, h, w, h, 0, 0, !panel->IconLibrary.empty(), false});
    if (int rc = run.WriteBmp(renderer.CompositeBitmap)) return rc;
  }
  // Save runs only with --out. It re-encodes the model into the node before WriteOut copies the
  // node's bytes.
  if (!run.options.outPath.empty() && !panel->Save(&error)) return run.Refuse(error);
  return run.WriteOut(node);
}

int DumpImage(Run& run, TTreeNode* node) {
  std::string error;
  auto image = TMHWImage::Create(node, &error);
  if (!image) return run.Refuse(error);
  run.out << "image 1\n"
          << "0 " << Size(image->Width(), image->Height()) << " " << image->Size() << " "
          << UpperHexText(CrcOf(image->Data()), 8) << "\n";
  Raster24 picture;
  // Drawing happens only with --bmp; otherwise picture stays empty and WriteBmp returns 0 at once.
  if (!run.options.bmpPath.empty() && !image->Draw(picture, GreyRamp()))
    return run.Refuse("The image is too large to be drawn.");
  if (int rc = run.WriteBmp(picture)) return rc;
  if (!run.options.outPath.empty() && !image->Save(&error)) return run.Refuse(error);
  return run.WriteOut(node);
}

int DumpIcons(Run& run, TTreeNode* node) {
  std::string error;
  auto lib = TMHWIconLib::Create(node, &error);
  if (!lib) return run.Refuse(error);
  // Create succeeded but left a message in error; it is printed as a warning and the dump goes on.
  if (lib->LostIcons()) run.err << error << "\n";
  run.out << "icons " << lib->Icons.size() << "\n";
  int sheetWidth = 0, sheetHeight = 0;
  for (std::size_t i = 0; i < lib->Icons.size(); ++i) {
    const TIcono& icon = lib->Icons[i];
    run.out << i << " " << EscapeBytes(icon.Name) << " " << Size(icon.Width, icon.Height) << " "
            << UpperHexText(CrcOf(icon.Pixels), 8) << "\n";
    // The sheet puts the icons side by side: icons of 16x16 and 24x8 give a 40x16 sheet.
    sheetWidth += icon.Width;
    sheetHeight = std::max<int>(sheetHeight, icon.Height);
  }
  // A library that is refused writes nothing: neither the object nor its picture.
  if (!run.options.outPath.empty() && !lib->Save(&error)) return run.Refuse(error);
  if (!run.options.bmpPath.empty()) {
    // The max with 1 keeps a library of no icons from making a 0x0 picture.
    Raster24 sheet(std::max(sheetWidth, 1), std::max(sheetHeight, 1));
    sheet.Fill(kPlainBackground);
    int left = 0;
    for (std::size_t i = 0; i < lib->Icons.size(); ++i) {
      Raster24 icon;
      lib->DrawIcon(static_cast<int>(i), icon, GreyRamp());
      for (int y = 0; y < icon.Height(); ++y)
        for (int x = 0; x < icon.Width(); ++x) sheet.SetPixel(left + x, y, icon.Pixel(x, y));
      left += icon.Width();
    }
    if (int rc = run.WriteBmp(sheet)) return rc;
  }
  return run.WriteOut(node);
}

int DumpPalette(Run& run, TTreeNode* node) {
  std::string error;
  auto palette = TMHWPalette::Create(node, &error);
  if (!palette) return run.Refuse(error);
  run.out << "palette 16\n";
  // Exactly 16 entries are printed, whatever the object holds beyond them.
  for (std::size_t i = 0; i < 16; ++i) {
    const PaletteEntry& e = palette->Entries[i];
    run.out << i << " " << int(e.R) << " " << int(e.G) << " " << int(e.B) << " " << int(e.Mode) << "\n";
  }
  if (!run.options.bmpPath.empty()) {
    Raster24 swatches(4 * kSwatch, 4 * kSwatch);
    swatches.Fill(kPlainBackground);
    // Entry i goes to column i%4 and row i/4, so entry 6 fills x 32..47 and y 16..31. It is
    // blended over the background with its mode's opacity weight.
    for (int i = 0; i < 16; ++i) {
      const PaletteEntry& e = palette->Entries[static_cast<std::size_t>(i)];
      for (int y = 0; y < kSwatch; ++y)
        for (int x = 0; x < kSwatch; ++x)
          BlendPixel(swatches, (i % 4) * kSwatch + x, (i / 4) * kSwatch + y, Rgb{e.R, e.G, e.B}, OpacityWeight(e.Mode));
    }
    if (int rc = run.WriteBmp(swatches)) return rc;
  }
  if (!run.options.outPath.empty() && !palette->Save(&error)) return run.Refuse(error);
  return run.WriteOut(node);
}

int DumpStrings(Run& run, TTreeNode* node) {
  // --bmp is refused as a usage error (exit 2) before the object is read.
  if (!run.options.bmpPath.empty()) {
    run.err << "mhwobj: text strings have no picture\n" << kUsage;
    return 2;
  }
  std::string error;
  auto list = TMHWStringsList::Create(node, &error);
  if (!list) return run.Refuse(error);
  run.out << "strings " << list->Strings.size() << (list->WideLengths ? " long" : " short") << "\n";
  for (std::size_t i = 0; i < list->Strings.size(); ++i)
    run.out << i << " " << list->Strings[i].size() << " " << EscapeBytes(list->Strings[i]) << "\n";
  if (!run.options.outPath.empty() && !list->Save(&error)) return run.Refuse(error);
  return run.WriteOut(node);
}

int DumpStill(Run& run, TTreeNode* node) {
  const TNodeData* d = node->Data();
  StillFrame frame;
  std::string error;
  // The still is decoded straight from the node's bytes, with no model and no Save.
  if (!DecodeStillFrame(std::span<const std::uint8_t>(d->data(), static_cast<std::size_t>(d->Size)), frame, &error))
    return run.Refuse(error);
  run.out << "still " << Size(frame.Width, frame.Height) << "\n"
          << "rate " << FormatFrameRate(frame.FrameRate) << "\n";
  if (int rc = run.WriteBmp(frame.Picture)) return rc;
  return run.WriteOut(node);  // the viewer changes nothing: the stored bytes as they are
}

using DumpFn = std::function<int(Run&, TTreeNode*)>;

// Built once on first call. Its keys are the only FAMILY words that are accepted.
const std::map<std::string, DumpFn>& Families() {
  static const std::map<std::string, DumpFn> families = {
      {"panel", DumpPanel},
      {"image", DumpImage},
      {"icons", DumpIcons},
      {"palette", DumpPalette},
      {"strings", DumpStrings},
      {"still", DumpStill},
  };
  return families;
}

}  // namespace

// A backslash is doubled and printable ASCII is kept; every other byte becomes \xHH in upper case,
// so a line feed prints as \x0A. hex holds those four characters and the NUL.
std::string EscapeBytes(const std::string& bytes) {
  std::string t;
  for (unsigned char c : bytes) {
    if (c == '\\') {
      t += "\\\\";
    } else if (c >= 0x20 && c <= 0x7E) {
      t += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      t += hex;
    }
  }
  return t;
}

// args[0] is the family and args[1] the file; after them come only --out and --bmp pairs.
int RunMhwObj(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 2) {
    err << kUsage;
    return 2;
  }
  Options options;
  options.file = args[1];
  for (std::size_t i = 2; i < args.size(); i += 2) {
    // A flag without a value, or any other word, is a usage error. A repeated flag keeps its last
    // value.
    if (i + 1 >= args.size() || (args[i] != "--out" && args[i] != "--bmp")) {
      err << kUsage;
      return 2;
    }
    (args[i] == "--out" ? options.outPath : options.bmpPath) = args[i + 1];
  }
  const std::string& family = args[0];
  const auto found = Families().find(family);
  // The family is checked before the file is read, so an unknown family never touches the file.
  if (found == Families().end()) {
    err << "mhwobj: unknown family " << family << "\n" << kUsage;
    return 2;
  }
  std::string bytes, error;
  if (!ReadWholeFile(options.file, bytes, &error)) {
    err << "The file can not be opened!\n" << options.file << ": " << error << "\n";
    return 1;
  }
  // The size goes to AddFileNode as a std::int32_t, so anything larger than 0x7FFFFFFF is refused
  // first.
  if (bytes.size() > 0x7FFFFFFF) {
    err << "The file is too large.\n";
    return 1;
  }
  TTreeModel tree;
  const std::string name = std::filesystem::path(options.file).filename().string();
  TTreeNode* node = AddFileNode(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                static_cast<std::int32_t>(bytes.size()), name, nullptr, tree);
  // The node is set to a file with no bytes, whatever AddFileNode made of a zero length.
  if (bytes.empty()) {  // an empty file is a file all the same
    node->Data()->IsDir = 0;
    node->Data()->Assign(nullptr, 0);
  }
  Run run{options, out, err};
  // The dump's return value becomes the exit code.
  return found->second(run, node);
}

}  // namespace vespera
