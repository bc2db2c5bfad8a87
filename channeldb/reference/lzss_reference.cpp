/*
 * Encodes a byte vector with the binary-tree LZSS coder. Each ring position is a node in one of
 * 256 trees keyed by its first byte. InsertNode adds the newest position and records the longest
 * match it passes on the way down, and DeleteNode unlinks the position that is about to be
 * overwritten. Encode reads the input one byte at a time, packs literals and references into
 * groups of eight, and slides the window forward. Each call gets its own heap-allocated Classic,
 * so no state carries over between calls.
 */
#include "channeldb/reference/lzss_reference.h"

#include <memory>

namespace {
// NIL equals N, so node indices 0..N-1 never collide with it; the tree roots sit at N+1..N+256.
constexpr int N = 4096, F = 18, THRESHOLD = 2, NIL = N;

struct Classic {
  // The extra F-1 bytes mirror the start of the ring (see the write guarded by s < F - 1), so
  // comparing F bytes from a position near the end needs no wraparound.
  unsigned char text_buf[N + F - 1] = {};
  int match_position = 0, match_length = 0;
  // rson is sized to hold one root per byte value. Links through a NIL child land in dad[N], which
  // absorbs them harmlessly.
  int lson[N + 1] = {}, rson[N + 257] = {}, dad[N + 1] = {};

  void InitTree() {
    for (int i = N + 1; i <= N + 256; i++) rson[i] = NIL;
    for (int i = 0; i < N; i++) dad[i] = NIL;
  }

  void InsertNode(int r) {
    int i, p, cmp = 1;
    unsigned char* key = &text_buf[r];
    // Starts at the root for the key's first byte; cmp = 1 makes the first step go right.
    p = N + 1 + key[0];
    rson[r] = lson[r] = NIL;
    match_length = 0;
    for (;;) {
      if (cmp >= 0) {
        if (rson[p] != NIL)
          p = rson[p];
        else {
          rson[p] = r;
          dad[r] = p;
          return;
        }
      } else {
        if (lson[p] != NIL)
          p = lson[p];
        else {
          lson[p] = r;
          dad[r] = p;
          return;
        }
      }
      // Byte 0 already matches because of the tree choice, so i ends as the length of the common
      // prefix, from 1 to F.
      for (i = 1; i < F; i++)
        if ((cmp = key[i] - text_buf[p + i]) != 0) break;
      if (i > match_length) {
        match_position = p;
        // A full F-byte match means the keys are equal, so the loop exits and r takes over p's
        // place in the tree (parent, both children) instead of being stored alongside it.
        if ((match_length = i) >= F) break;
      }
    }
    dad[r] = dad[p];
    lson[r] = lson[p];
    rson[r] = rson[p];
    dad[lson[p]] = r;
    dad[rson[p]] = r;
    if (rson[dad[p]] == p)
      rson[dad[p]] = r;
    else
      lson[dad[p]] = r;
    dad[p] = NIL;
  }

  void DeleteNode(int p) {
    int q;
    // A node with no parent is not in any tree: either it was never inserted or it was already
    // replaced by an equal key.
    if (dad[p] == NIL) return;
    if (rson[p] == NIL)
      q = lson[p];
    else if (lson[p] == NIL)
      q = rson[p];
    else {
      // With two children, the rightmost node of the left subtree (p's predecessor) is moved into
      // p's place.
      q = lson[p];
      if (rson[q] != NIL) {
        do {
          q = rson[q];
        } while (rson[q] != NIL);
        rson[dad[q]] = lson[q];
        dad[lson[q]] = dad[q];
        lson[q] = lson[p];
        dad[lson[p]] = q;
      }
      rson[q] = rson[p];
      dad[rson[p]] = q;
    }
    dad[q] = dad[p];
    if (rson[dad[p]] == p)
      rson[dad[p]] = q;
    else
      lson[dad[p]] = q;
    dad[p] = NIL;
  }

  std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& in) {
    std::vector<std::uint8_t> out;
    std::size_t pos = 0;
    auto getc = [&]() -> int { return pos < in.size() ? in[pos++] : -1; };
    int i, c, len, r, s, last_match_length, code_buf_ptr;
    unsigned char code_buf[17], mask;
    InitTree();
    code_buf[0] = 0;
    code_buf_ptr = mask = 1;
    s = 0;
    // The look-ahead fills the last F bytes of the ring, and everything before it starts as
    // spaces.
    r = N - F;
    for (i = s; i < r; i++) text_buf[i] = ' ';
    for (len = 0; len < F && (c = getc()) != -1; len++) text_buf[r + len] = c;
    if (len == 0) return out;
    // Inserts the F all-space strings that end just before r, then r itself, so match_length
    // reflects only r's insert.
    for (i = 1; i <= F; i++) InsertNode(r - i);
    InsertNode(r);
    do {
      // Near the end fewer than F real bytes remain, so a match is capped at len.
      if (match_length > len) match_length = len;
      if (match_length <= THRESHOLD) {
        match_length = 1;
        code_buf[0] |= mask;
        code_buf[code_buf_ptr++] = text_buf[r];
      } else {
        // A reference is two bytes. Example: position 0x123 with length 5 gives 0x23, then (0x10 |
        // 2) = 0x12.
        code_buf[code_buf_ptr++] = (unsigned char)match_position;
        code_buf[code_buf_ptr++] =
            (unsigned char)(((match_position >> 4) & 0xf0) | (match_length - (THRESHOLD + 1)));
      }
      // After the eighth item the unsigned char mask shifts to 0, and the flag byte plus up to 16
      // data bytes are flushed.
      if ((mask <<= 1) == 0) {
        for (i = 0; i < code_buf_ptr; i++) out.push_back(code_buf[i]);
        code_buf[0] = 0;
        code_buf_ptr = mask = 1;
      }
      last_match_length = match_length;
      for (i = 0; i < last_match_length && (c = getc()) != -1; i++) {
        DeleteNode(s);
        text_buf[s] = c;
        if (s < F - 1) text_buf[s + N] = c;
        s = (s + 1) & (N - 1);
        r = (r + 1) & (N - 1);
        InsertNode(r);
      }
      // Once the input runs out, the window keeps sliding without new bytes and len shrinks;
      // nothing is inserted after len reaches 0.
      while (i++ < last_match_length) {
        DeleteNode(s);
        s = (s + 1) & (N - 1);
        r = (r + 1) & (N - 1);
        if (--len) InsertNode(r);
      }
    } while (len > 0);
    // A pointer above 1 means the last group holds at least one item.
    if (code_buf_ptr > 1)
      for (i = 0; i < code_buf_ptr; i++) out.push_back(code_buf[i]);
    return out;
  }
};
}  // namespace

std::vector<std::uint8_t> ReferenceLzssEncode(const std::vector<std::uint8_t>& input) {
  // Classic holds about 50 KB of arrays, so it is placed on the heap rather than the stack.
  auto c = std::make_unique<Classic>();
  return c->Encode(input);
}
