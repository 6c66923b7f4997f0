// The keyboard as a terminal reports it: bytes in the default xterm encodings,
// xterm's modifyOtherKeys form (CSI 27;mod;code~) and the kitty CSI-u form, decoded
// with libtermkey and mapped onto the PC keyboard's KeyCodes and shift-state bits;
// and the mouse's SGR reports (CSI < button;column;row M), as mouse events.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

struct TermKey;

namespace morva {

// The character code with which a Ctrl-C key press arrives; the console turns it into
// the break (pushed-back KeyCode 19) instead of passing it on.
constexpr uint16_t kCtrlCCode = 3;

class KeyDecoder {
 public:
  KeyDecoder();
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // Feeds bytes read from the terminal; complete keys become available through Next.
  void Push(std::string_view bytes);
  // Takes the next decoded key, or nullopt when no complete key is held.
  std::optional<KeyEvent> Next();
  // True when the bytes held are the start of a sequence that more bytes may complete
  // (a lone Esc, say); the caller waits briefly, then calls Flush.
  bool Incomplete() const { return incomplete_ || !marker_start_.empty(); }
  // Takes the held bytes as they are (a lone Esc becomes the Esc key).
  void Flush();
  // A bracketed paste becomes one event with the code kPasteKeyCode; its text (the
  // bytes between the markers) is taken here, in the order of the events.
  std::string TakePaste();

 private:
  void Drain(bool force);
  void StartTermKey();
  void DropUnsafeSequences();
  void ForgetConsumedBytes();
  void PushToTermkey(std::string_view bytes);
  void PushKeys(std::string_view bytes);
  void EndPaste(size_t length);
  static size_t PartialPasteStart(std::string_view bytes);

  TermKey* termkey_{nullptr};
  // The bytes libtermkey holds and has not decoded yet, in its order: the next key
  // starts at the first of them.
  std::string held_;
  std::deque<KeyEvent> ready_;
  std::string pending_;  // the start of a mouse report whose rest has not come yet
  bool incomplete_{false};
  int utf8_continuations_{0};  // bytes still to come of the UTF-8 character begun
  std::string marker_start_;   // the start of what may be a paste's start marker
  bool in_paste_{false};
  std::string paste_;  // the paste being received
  std::deque<std::string> pastes_;
};

// Decodes a whole byte string as a terminal would send it, taking any incomplete
// sequence at the end as it stands; the keys in order.
std::vector<KeyEvent> DecodeKeys(std::string_view bytes);

}  // namespace morva
