// Link set-up: ask the talker; when none answers, take the chip through its bootstrap
// mode, send the EEPROM loader through the bootloader, let it write the talker into the
// EEPROM and ask again. Also the reset prompt that F8 uses to restart the talker.
#include <string_view>
#include <vector>

#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/screen_images.h"
#include "target/target.h"

namespace morva {

namespace {

constexpr int kPromptColumn = 10;
constexpr int kPromptRow = 5;
constexpr uint8_t kBootloaderDownload = 0xFF;
constexpr uint8_t kEepromOn = 0x01;  // CONFIG bit EEON
constexpr uint8_t kLoaderSwitchedOn = 'X';
constexpr uint8_t kLoaderErased = 'C';
constexpr int kTalkerStartTicks = 20;
constexpr int kUploadOkayTicks = 150;
constexpr std::string_view kLoaderProgressText = "transmit load_program  ";
// How long an echo of the start byte is waited for (1200 baud: about 8 ms a byte).
constexpr int kStartByteEchoTicks = 2;

void SetTalkerLine(TargetLink& link, int port) {
  SetLineParameters(link, port, 9600, 8, Parity::kNone, 1);
}

// Sends "Q" and returns true when "S" comes back within 2 ticks.
bool Probe(Frame& frame, TargetLink& link, int port) {
  FlushPort(link, port);
  const uint8_t probe[] = {kCommandProbe};
  SendBlock(link, port, probe);
  uint8_t answer = 0;
  return ReceiveByte(frame, link, port, answer, kReplyTimeoutTicks) == 0 && answer == kProbeAnswer;
}

// Reads and discards one key when one is waiting; returns true when it did.
bool TakeKey(Frame& frame) {
  if (!frame.console.KeyWaiting()) return false;
  ReadKey(frame);
  return true;
}

// Shows Echoed send's progress after a byte: the next character of the loader's text
// at the cursor, or the count of bytes sent at the remembered position.
void ShowProgress(Frame& frame, EchoProgress kind, size_t& text_position, size_t bytes_sent,
                  int column, int row) {
  VideoMemory& video = frame.video();
  if (kind == EchoProgress::kText) {
    if (text_position < kLoaderProgressText.size()) {
      PutText(video, video.cursor_column, video.cursor_row, frame.text_attribute,
              kLoaderProgressText.substr(text_position++, 1));
    }
  } else if (kind == EchoProgress::kCount) {
    PutFormatted(video, column, row, frame.text_attribute, "bytes = %3d",
                 static_cast<int>(bytes_sent));
  }
}

}  // namespace

int EchoedSend(Frame& frame, TargetLink& link, std::span<const uint8_t> bytes,
               EchoProgress progress, int port) {
  if (bytes.empty()) return 0;
  FlushPort(link, port);
  SendByte(link, port, bytes[0]);
  const int column = frame.video().cursor_column;
  const int row = frame.video().cursor_row;
  int progress_counter = 10;
  size_t text_position = 0;
  for (size_t k = 1; k < bytes.size(); ++k) {
    SendByte(link, port, bytes[k]);
    uint8_t echo = 0;
    if (ReceiveByte(frame, link, port, echo, kReplyTimeoutTicks) != 0) return -1;
    if (++progress_counter == 12) {
      progress_counter = 0;
      ShowProgress(frame, progress, text_position, k + 1, column, row);
    }
    if (echo != bytes[k - 1]) return -1;
  }
  uint8_t echo = 0;
  if (ReceiveByte(frame, link, port, echo, kReplyTimeoutTicks) != 0 || echo != bytes.back())
    return -1;
  if (progress == EchoProgress::kCount) {
    PutFormatted(frame.video(), column, row, frame.text_attribute, "bytes = %3d",
                 static_cast<int>(bytes.size()));
  }
  return 0;
}

int ResetPrompt(Frame& frame, TargetLink& link, int column, int row, uint8_t start_byte, int port) {
  WaitTickBoundary(frame, link, port);
  FlushPort(link, port);
  SetLineParameters(link, port, 110, 8, Parity::kNone, 1);
  SendByte(link, port, 0x00);  // about 82 ms of space: the "TRANSMIT - RESET" request
  WaitTickBoundaries(frame, link, port, 2);
  SetLineParameters(link, port, 1200, 8, Parity::kNone, 1);

  const ScreenImage& reset_box = ResetBoxImage();
  const int right = column + ImageColumns(reset_box) - 1;
  const int bottom = row + ImageRows(reset_box) - 1;
  std::vector<uint8_t> saved(static_cast<size_t>(ImageColumns(reset_box) * ImageRows(reset_box)) *
                             2);
  SaveRectangle(frame.video(), column, row, right, bottom, saved.data());
  DrawImage(frame.video(), reset_box, column, row);

  const uint8_t sent_byte = start_byte <= 1 ? 0x00 : start_byte;
  int result = 0;
  for (;;) {
    uint8_t announcement = 0;
    if (ReceiveByte(frame, link, port, announcement, 3) == 0) {
      SendByte(link, port, sent_byte);
      // A bootloader that has just been reset takes the start byte without an echo. A
      // byte coming back means the chip was not reset: it sits in its bootloader, which
      // took the reset request for the first byte of a program and echoes what follows
      // (what came "announced" was the echo of the request). Only a reset helps then.
      uint8_t echo = 0;
      if (ReceiveByte(frame, link, port, echo, kStartByteEchoTicks) != 0) break;
      FlushPort(link, port);
    }
    DrawImage(frame.video(), PressResetBoxImage(), column, row);
    if (TakeKey(frame)) {
      result = -1;
      break;
    }
  }
  WaitTickBoundaries(frame, link, port, 10);
  RestoreRectangle(frame.video(), column, row, right, bottom, saved.data());
  FlushPort(link, port);
  return result;
}

int BootloaderUpload(Frame& frame, TargetLink& link, int column, int row,
                     std::span<const uint8_t> talker, int port) {
  std::vector<uint8_t> loader(kBootloaderDownloadBytes, 0xFF);
  std::span<const uint8_t> loader_code = EepromLoaderImage();
  std::copy(loader_code.begin(),
            loader_code.begin() +
                static_cast<std::ptrdiff_t>(std::min(loader_code.size(), loader.size())),
            loader.begin());
  VideoMemory& video = frame.video();
  for (;;) {
    if (ResetPrompt(frame, link, column, row, kBootloaderDownload, port) != 0) {
      return kUploadCancelled;
    }
    DrawImage(video, BootNoteImage(frame.language), column, row + 4);
    PutFormatted(video, column + 1, row, frame.text_attribute, "COM%d : ", port + 1);
    if (EchoedSend(frame, link, loader, EchoProgress::kText, port) != 0) return kUploadLoaderEcho;
    DrawImage(video, BootJumpImage(), column, row + 9);
    uint8_t config = 0;
    if (ReceiveByte(frame, link, port, config, 5) != 0) return kUploadNoConfig;
    PutFormatted(video, column + 2, row + 1, frame.text_attribute, "config = %02X bytes = %d",
                 config, static_cast<int>(talker.size()));
    if (config & kEepromOn) {
      SetTalkerLine(link, port);
      uint8_t reply = 0;
      if (ReceiveByte(frame, link, port, reply, 10) != 0) return kUploadNoEraseReply;
      if (reply != kLoaderErased) return kUploadEraseReplyNotC;
      SetCursor(video, column + 2, row + 2);
      if (EchoedSend(frame, link, talker, EchoProgress::kCount, port) != 0)
        return kUploadTalkerEcho;
      PutText(video, column + 15, row + 2, kBlinkingGreenOnGrey,
              MessageText(Message::kUploadOkay, frame.language));
      const int64_t until = Clock::TickStartMilliseconds(frame.clock.Ticks() + kUploadOkayTicks);
      while (frame.clock.NowMilliseconds() < until && !TakeKey(frame)) {
        PollSerial(link, port);
        frame.console.WaitUntil(until);
      }
      return kUploadOkay;
    }
    uint8_t reply = 0;
    if (ReceiveByte(frame, link, port, reply, 20) != 0) return kUploadNoEepromReply;
    if (reply != kLoaderSwitchedOn) return kUploadEepromReplyNotX;
    // The loader has switched the EEPROM on; it counts from the next reset on.
  }
}

bool ProbeTalker(Frame& frame, TargetLink& link) {
  const int port = frame.com_port;
  SetTalkerLine(link, port);
  if (!ReopenSerialPort(link, port)) return false;
  uint8_t config = 0;
  if (!Probe(frame, link, port) || ReceiveByte(frame, link, port, config, kReplyTimeoutTicks) != 0)
    return false;
  link.target_config = config;
  return true;
}

bool LinkSetUp(Frame& frame, TargetLink& link) {
  const int port = frame.com_port;
  ClearScreen(frame.video(), kWhiteOnBlue);
  SetTalkerLine(link, port);
  InstallSerialPort(frame, link, port);
  // A device that cannot be opened has no board behind it to reset: the caller shows
  // why and goes on without a target.
  if (!ReopenSerialPort(link, port)) return false;
  WaitTickBoundary(frame, link, port);
  if (!Probe(frame, link, port)) {
    FlushPort(link, port);
    if (BootloaderUpload(frame, link, kPromptColumn, kPromptRow, TalkerImage(), port) ==
        kUploadCancelled) {
      return false;
    }
    // Whatever the upload came to, the second probe alone decides.
    SetTalkerLine(link, port);
    WaitTickBoundaries(frame, link, port, kTalkerStartTicks);
    if (!Probe(frame, link, port)) return false;
  }
  uint8_t config = 0;
  if (ReceiveByte(frame, link, port, config, kReplyTimeoutTicks) != 0) return false;
  link.target_config = config;
  return true;
}

}  // namespace morva
