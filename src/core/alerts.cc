/*
 * Error alerts through a MessageSink: an untitled box in the error style, and a beep of paired
 * tones.
 */
#include "core/internal/alerts.h"

#include <utility>

namespace dodu::core {

void ErrorBox(platform::MessageSink& sink, std::vector<std::string> lines) {
  sink.Box(kErrorBoxStyle, std::move(lines), "");
}

void BeepErro(platform::MessageSink& sink, int times) {
  for (int i = 0; i < times; ++i) {
    // Each repeat plays four tones: 300, 499, 300, 499.
    for (int pair = 0; pair < 2; ++pair) {
      sink.Tone(300, kClockTickMs);
      sink.Tone(499, kClockTickMs);
    }
  }
}

}  // namespace dodu::core
