#include "firmware/image/TFirmware.h"

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/scope/ScopeExit.h"
#include "firmware/image/FirmwareKinds.h"
#include "firmware/image/ImageWalk.h"
#include "firmware/image/SaveSupport.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

TFirmware* CurrentFirmware = nullptr;

TFirmware::TFirmware(const std::string& FileName, int Type, TTreeModel& TreeModel, bool ParseHdl,
                     bool CleanOnSave)
    : FwType(static_cast<std::uint8_t>(Type)), FilePath(FileName), Tree(&TreeModel), DeleteOldData(CleanOnSave) {
  const FirmwareKind* kind = (Type >= 0 && Type <= 255) ? FindFirmwareKind(Type) : nullptr;
  if (!kind) return;  // no loader for kinds outside 1..47
  BaseAddr = kind->BaseAddr;
  BaseAddr2 = kind->BaseAddr2;
  HasFonts = kind->HasFonts;
  IsPatch = kind->IsPatch();
  CrcTablePos = kind->CrcTablePos;
  CrcBlockCount = kind->CrcBlockCount;
  SaveFilter = Msg(kind->SaveFilterMessage);
  Loaded = RunLoader(ParseHdl);
}

// The buffer of a Data lent to a tree: empty while Data still owns it, the
// buffer itself once Data changed or went. Freed with the tree's files,
// for the next image to be read into.
struct TFirmware::ImageLoan {
  ImageBuffer bytes;
  ImageLoan() = default;
  ImageLoan(const ImageLoan&) = delete;
  ImageLoan& operator=(const ImageLoan&) = delete;
  ~ImageLoan() { image_detail::KeepImageBuffer(std::move(bytes)); }
};

TFirmware::~TFirmware() {
  EndLoan(false);
  image_detail::KeepImageBuffer(std::move(Raw));
  image_detail::KeepImageBuffer(std::move(Data));
}

void TFirmware::LendImageToTree() {
  if (lent_ || !Tree || Data.empty()) return;
  lent_ = std::make_shared<ImageLoan>();
  Tree->KeepAlive(lent_);
}

void TFirmware::OwnImageBytes() {
  // The first change of Data keeps the bytes as opened for a save to
  // compare against: while the tree views them, the lent buffer itself,
  // which the loan takes over as Data gets its copy; otherwise a copy.
  const bool first = !asOpened_ && !Data.empty();
  if (first && lent_ && lent_.use_count() > 1) asOpened_ = lent_;
  EndLoan(true);
  if (first && !asOpened_) {
    asOpened_ = std::make_shared<ImageLoan>();
    asOpened_->bytes = image_detail::TakeImageBuffer();
    asOpened_->bytes.assign(Data.begin(), Data.end());
  }
}

std::span<const std::uint8_t> TFirmware::ImageAsOpened() const {
  const ImageBuffer& bytes = asOpened_ ? asOpened_->bytes : Data;
  return {bytes.data(), bytes.empty() ? 0 : bytes.size() - 1};
}

void TFirmware::EndLoan(bool copy) {
  if (!lent_) return;
  const std::shared_ptr<ImageLoan> loan = std::move(lent_);
  lent_.reset();
  // Only this image holds the loan: the tree has let go of its files.
  if (loan.use_count() == 1) return;
  // A move keeps the buffer where it is: the files' views stay good.
  loan->bytes = std::move(Data);
  Data = {};
  if (copy) {
    Data = image_detail::TakeImageBuffer();
    Data.assign(loan->bytes.begin(), loan->bytes.end());
  }
}

bool TFirmware::RunLoader(bool ParseHdl) {
  const FirmwareKind* kind = FindFirmwareKind(FwType);
  if (!kind) return false;
  const std::uint32_t a1 = kind->Arg1, a2 = kind->Arg2, a3 = kind->Arg3;
  switch (kind->Loader) {
    case LoaderFamily::LE32: return LoadLE32(a1);
    case LoaderFamily::LE16: return LoadLE16(a1, a2);
    case LoaderFamily::Nokia: return LoadNokia(a1, ParseHdl);
    case LoaderFamily::Philips30: return LoadPhilips30(a1, a2);
    case LoaderFamily::Thomson: return LoadThomson(a1);
    case LoaderFamily::Asscom: return LoadAsscom();
    case LoaderFamily::PhilipsNds: return LoadPhilipsNds(a1, a2);
    case LoaderFamily::ModuleAddFlash: return LoadModuleAddFlash(a1, a2);
    case LoaderFamily::Pioneer: return LoadPioneer(a1);
    case LoaderFamily::SonyTs1a: return LoadSonyTs1a();
    case LoaderFamily::SonyTs3: return LoadSonyTs3(a1);
    case LoaderFamily::SonyTs: return LoadSonyTs();
    case LoaderFamily::StrongDump: return LoadStrongDump(a1, a2, a3);
    case LoaderFamily::StrongNdsDump: return LoadStrongNdsDump(a1, a2, a3);
    case LoaderFamily::PhilipsPatch: return LoadPhilipsPatch();
    case LoaderFamily::PioneerPatch: return LoadPioneerPatch();
    case LoaderFamily::SonyPatch: return LoadSonyPatch();
    case LoaderFamily::StrongPatch: return LoadStrongPatch();
  }
  return false;
}

bool TFirmware::Save(bool AskName, TMHWFont* Fonts) {
  if (AskName) {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.filter = SaveFilter;
    request.defaultExt = SaveExtension();
    request.fileName = SavePath;
    FileChoice choice = CurrentPrompter().ChooseFile(request);
    if (!choice.accepted || choice.path().empty()) return false;
    SavePath = choice.path();
  }
  const FirmwareKind* kind = FindFirmwareKind(FwType);
  if (!kind) return true;  // nothing to write for kinds outside 1..47
  if (!image_detail::TreeFitsTheImage(*this)) return false;
  // The savers take the font table from here, for this save only.
  saveFonts_ = Fonts;
  const ScopeExit forget([this] { saveFonts_ = nullptr; });
  // A save rebuilds the image file from the tree: it counts as a change of the image.
  const bool saved = [&] {
    switch (kind->Loader) {
      case LoaderFamily::LE32: return SaveLE32();
      case LoaderFamily::LE16: return SaveLE16();
      case LoaderFamily::Nokia: return SaveNokia();
      case LoaderFamily::Philips30: return SavePhilips30();
      case LoaderFamily::Thomson: return SaveThomson();
      case LoaderFamily::Asscom: return SaveAsscom();
      case LoaderFamily::PhilipsNds: return SavePhilipsNds();
      case LoaderFamily::ModuleAddFlash: return SaveModuleAddFlash();
      case LoaderFamily::Pioneer: return SavePioneer();
      case LoaderFamily::SonyTs1a: return SaveSonyTs1a();
      case LoaderFamily::SonyTs3: return SaveSonyTs3();
      case LoaderFamily::SonyTs: return SaveSonyTs();
      case LoaderFamily::StrongDump: return SaveStrongDump();
      case LoaderFamily::StrongNdsDump: return SaveStrongNdsDump();
      // A patch saver that could not write says so: its failure is not a success.
      case LoaderFamily::PhilipsPatch: return SavePhilipsPatch();
      case LoaderFamily::PioneerPatch: return SavePioneerPatch();
      case LoaderFamily::SonyPatch: return SaveSonyPatch();
      case LoaderFamily::StrongPatch: return SaveStrongPatch();
    }
    return false;
  }();
  if (saved) ++Generation;
  return saved;
}

std::string TFirmware::SaveExtension() const {
  return SaveFilter.size() <= 3 ? SaveFilter : SaveFilter.substr(SaveFilter.size() - 3);
}

}  // namespace vespera
