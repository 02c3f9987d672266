// Fuzz target: the readers of the object families of objects/model. Byte 0
// picks the family (modulo 8), the rest is the object as unpacked from an
// image (or the file an import reads):
//   0 panel      read, drawn, and written back to the very bytes read;
//   1 image      drawn; its BMP (none without pixels) reads back with its size;
//   2 icons      read, each icon drawn and its BMP read back; written and
//                read again, the same icons;
//   3 palette    its 64 bytes back; its JASC text reads back to its colours;
//   4 JASC text  a palette import: read, written and read again, the same colours;
//   5 BMP        the palette, image and icon imports of a BMP file;
//   6 strings    read, written and read again, the same strings and form
//                (a table of no strings has no form: it is written as no bytes);
//   7 still      the first frame decoded, as large as its sequence header says.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FirmwareInput.h"
#include "fuzz/FuzzCheck.h"
#include "objects/model/IconLibrary.h"
#include "objects/model/Image.h"
#include "objects/model/ImageBmp.h"
#include "objects/model/Palette.h"
#include "objects/model/Panel.h"
#include "objects/model/PanelRender.h"
#include "objects/model/Still.h"
#include "objects/model/Strings.h"

namespace {

using namespace vespera;
using Bytes = std::span<const std::uint8_t>;

PaletteEntries GreyRamp() {
  PaletteEntries p;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto level = static_cast<std::uint8_t>(i * 17);
    p[i] = PaletteEntry{level, level, level, 1};
  }
  return p;
}

bool SameColours(const PaletteEntries& a, const PaletteEntries& b, bool modes = false) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].R != b[i].R || a[i].G != b[i].G || a[i].B != b[i].B || (modes && a[i].Mode != b[i].Mode)) return false;
  return true;
}

void Panel(Bytes data) {
  TMHWPanel panel;
  std::string error;
  if (!panel.Parse(data, "fuzz.pan", &error)) return;
  const auto written = panel.Serialize(&error);
  FUZZ_CHECK(written.has_value(), "a panel that was read cannot be written");
  FUZZ_CHECK(std::equal(written->begin(), written->end(), data.begin(), data.end()),
             "an unchanged panel is not written back to the bytes read");
  // Drawn at a small size: what matters is that every element is clipped.
  // Without fonts (FontTable is null here): texts are not drawn.
  PanelRenderer renderer;
  std::vector<int> items(panel.Elements.size());
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = static_cast<int>(i);
  renderer.Render(panel, items, GreyRamp(), PreviewView{96, 80, 96, 80, 0, 0, false, false});
}

void Image(Bytes data) {
  auto image = TMHWImage::FromBytes(data);
  if (!image) return;
  // Large pictures are refused by Draw; the small ones are what is drawn.
  if (static_cast<std::uint64_t>(image->Width()) * image->Height() > (1u << 20)) return;
  Raster24 picture;
  if (!image->Draw(picture, GreyRamp())) return;
  const std::vector<std::uint8_t> bmp = image->BitmapBytes(GreyRamp());
  if (image->Width() == 0 || image->Height() == 0) {
    FUZZ_CHECK(bmp.empty(), "an image without pixels gives a BMP");
    return;
  }
  FUZZ_CHECK(!bmp.empty(), "a drawn image gives no BMP");
  Bmp4Picture read;
  std::string error;
  const bool readBack = ReadBmpBytes(bmp, read, &error);
  if (!readBack) std::fprintf(stderr, "%ux%u: %s\n", image->Width(), image->Height(), error.c_str());
  FUZZ_CHECK(readBack, "an exported image's BMP does not read");
  FUZZ_CHECK(read.Width == image->Width() && read.Height == image->Height(), "an exported BMP has another size");
}

void Icons(Bytes data) {
  auto lib = TMHWIconLib::FromBytes(data);
  if (!lib) return;
  for (std::size_t i = 0; i < lib->Icons.size() && i < 64; ++i) {
    Raster24 picture;
    lib->DrawIcon(static_cast<int>(i), picture, GreyRamp());
    const std::vector<std::uint8_t> bmp = lib->IconBitmapBytes(static_cast<int>(i), GreyRamp());
    Bmp4Picture read;
    std::string error;
    FUZZ_CHECK(bmp.empty() || ReadBmpBytes(bmp, read, &error), "an exported icon's BMP does not read");
  }
  std::vector<std::uint8_t> written;
  std::string error;
  if (!lib->Serialise(written, &error)) return;
  auto again = TMHWIconLib::FromBytes(written);
  FUZZ_CHECK(again != nullptr, "a written icon library does not read");
  FUZZ_CHECK(again->Icons == lib->Icons, "a written icon library reads to other icons");
}

void Palette(Bytes data) {
  auto palette = TMHWPalette::FromBytes(data);
  if (!palette) return;
  const auto bytes = palette->Bytes();
  FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), data.begin(), data.end()), "a palette gives other bytes back");
  PaletteEntries read = palette->Entries;
  std::string error;
  FUZZ_CHECK(TMHWPalette::ParseJascPal(palette->JascPalText(), read, &error), "a palette's JASC text does not read");
  FUZZ_CHECK(SameColours(read, palette->Entries), "a palette's JASC text reads to other colours");
}

void JascText(Bytes data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  PaletteEntries entries{};
  std::string error;
  if (!TMHWPalette::ParseJascPal(text, entries, &error)) return;
  auto palette = TMHWPalette::FromBytes(std::vector<std::uint8_t>(kPaletteBytes, 0));
  FUZZ_CHECK(palette != nullptr, "no palette of 64 zero bytes");
  palette->Entries = entries;
  PaletteEntries again{};
  FUZZ_CHECK(TMHWPalette::ParseJascPal(palette->JascPalText(), again, &error), "a written JASC text does not read");
  FUZZ_CHECK(SameColours(again, entries), "a written JASC text reads to other colours");
}

void Bmp(Bytes data) {
  const std::vector<std::uint8_t> bytes(data.begin(), data.end());
  Bmp4Picture picture;
  std::string error;
  BmpLimits limits;
  limits.MaxWidth = limits.MaxHeight = 2048;
  const bool read = ReadBmpBytes(bytes, picture, &error, limits);
  if (read && picture.BitsPerPixel == 4)
    FUZZ_CHECK(picture.Rows.size() == picture.RowBytes() * picture.Height, "a BMP's rows are not its size");
  // The imports read the file from the disk.
  const std::filesystem::path file = vespera::fuzzing::ScratchFolder() / "import.bmp";
  vespera::fuzzing::WriteScratchFile(file, bytes);
  auto palette = TMHWPalette::FromBytes(std::vector<std::uint8_t>(kPaletteBytes, 7));
  const PaletteEntries before = palette->Entries;
  if (!palette->ImportBitmapPalette(file, &error))
    FUZZ_CHECK(SameColours(palette->Entries, before, true), "a refused palette import changed the palette");
  if (!read || picture.BitsPerPixel != 4 || picture.Width > 2048 || picture.Height > 2048) return;
  auto image = TMHWImage::FromBytes(std::vector<std::uint8_t>{0, 2, 0, 1, 0x12});
  if (image->ImportBitmap(file, &error))
    FUZZ_CHECK(image->Width() == picture.Width && image->Height() == picture.Height, "an imported image has another size");
  TMHWIconLib lib;
  if (lib.AddIconFromBitmap(file, -1, &error)) {
    FUZZ_CHECK(lib.Icons.size() == 1, "an icon import added no icon");
    std::vector<std::uint8_t> written;
    if (lib.Serialise(written, &error)) {
      auto again = TMHWIconLib::FromBytes(written);
      FUZZ_CHECK(again && again->Icons == lib.Icons, "an imported icon does not read back");
    }
  }
}

void Strings(Bytes data) {
  auto list = TMHWStringsList::FromBytes(data);
  if (!list) return;
  std::vector<std::uint8_t> written;
  std::string error;
  if (!list->Serialise(written, &error)) return;
  FUZZ_CHECK(written.size() == list->EncodedSize(), "a strings table is not as long as its encoded size");
  auto again = TMHWStringsList::FromBytes(written);
  FUZZ_CHECK(again != nullptr, "a written strings table does not read");
  FUZZ_CHECK(again->Strings == list->Strings, "a written strings table reads to other strings");
  // A table of no strings is written as no bytes, which reads in the short form.
  FUZZ_CHECK(again->WideLengths == list->WideLengths || list->Strings.empty(),
             "a written strings table reads in the other form");
}

void Still(Bytes data) {
  StillFrame frame;
  std::string error;
  if (!DecodeStillFrame(data, frame, &error)) return;
  FUZZ_CHECK(frame.Width > 0 && frame.Width <= kMaxStillSide && frame.Height > 0 && frame.Height <= kMaxStillSide,
             "a decoded still is larger than the decoder allows");
  FUZZ_CHECK(frame.Picture.Width() == static_cast<int>(frame.Width) &&
                 frame.Picture.Height() == static_cast<int>(frame.Height),
             "a decoded still's picture is not its sequence's size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Bytes object(data + 1, size - 1);
  switch (data[0] % 8) {
    case 0: Panel(object); break;
    case 1: Image(object); break;
    case 2: Icons(object); break;
    case 3: Palette(object); break;
    case 4: JascText(object); break;
    case 5: Bmp(object); break;
    case 6: Strings(object); break;
    default: Still(object); break;
  }
  return 0;
}
