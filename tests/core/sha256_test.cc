#include "core/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace dodu::core {
namespace {

// The published test vectors, and lengths around the 56-byte padding edge
// (55 fits the length in the same block, 56 and 64 need another one), each
// given in pieces of every size from 1 to 70 so the buffering is exercised.
TEST(Sha256Test, KnownDigestsWholeAndInPieces) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.input.size()) + " bytes");
    EXPECT_EQ(Sha256Hex(c.input), c.digest);
    if (c.input.size() > 1000) continue;
    for (size_t piece = 1; piece <= 70; ++piece) {
      Sha256 s;
      for (size_t at = 0; at < c.input.size(); at += piece) s.Update(c.input.substr(at, piece));
      EXPECT_EQ(s.HexDigest(), c.digest) << "pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace dodu::core
