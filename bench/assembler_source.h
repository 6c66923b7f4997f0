// A realistic 68HC11 source of a chosen size for the assembler benchmarks: comment
// blocks, labels, forward and backward branches, subroutine calls, indexed and
// extended operands, immediates and data directives. The same program can be written
// for m68hc11-as, whose differences are the colon after each label and the origin,
// which m68hc11-ld gives.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

namespace morva {

enum class SourceDialect { kMorva, kGnu };

// Returns a source of `size` bytes in the MORVA form (CR LF line ends, as files from
// the editor have) or the same program in the m68hc11-as form.
inline std::string BenchmarkSource(size_t size, SourceDialect dialect) {
  const bool gnu = dialect == SourceDialect::kGnu;
  const char* end = gnu ? "\n" : "\r\n";
  const char* colon = gnu ? ":" : "";
  // m68hc11-ld places the GNU form's text section at $B600.
  const std::string origin = "        org     0xB600";
  std::string source = (gnu ? std::string("* placed at 0xB600 by the linker") : origin) + end;
  std::string block;
  char line[160];
  // Sizes are counted as in the MORVA form, so that both dialects hold the same groups.
  size_t morva_size = origin.size() + 2;
  size_t block_lines = 0;
  for (int group = 0;; ++group) {
    block.clear();
    block_lines = 0;
    auto add = [&](const char* format, auto... values) {
      std::snprintf(line, sizeof line, format, values...);
      block += line;
      block += end;
      ++block_lines;
    };
    if (group % 4 == 0) {
      add("* ----------------------------------------------------------");
      add("* group %d: copies a table and counts the set bits", group);
    }
    add("G%dSTART%s ldx     #G%dTAB        ; table of this group", group, colon, group);
    add("        ldab    #8");
    add("G%dLOOP%s  ldaa    0x00,x", group, colon);
    add("        staa    0x1040");
    add("        bita    #0x80          ; top bit set?");
    add("        beq     G%dSKIP", group);
    add("        inc     0x1041");
    add("G%dSKIP%s  inx", group, colon);
    add("        decb");
    add("        bne     G%dLOOP", group);
    add("        ldd     #G%dTAB+8", group);
    add("        std     0x1042");
    add("        ldy     #0x1000");
    add("        ldaa    0x2E,y          ; SCSR");
    add("        anda    #0x20");
    add("        oraa    #0x01");
    add("        adda    0x1043");
    add("        staa    0x1044");
    add("        ldd     0x1042");
    add("        addd    #0x0100");
    add("        subd    #G%dTAB", group);
    add("        std     0x1046");
    add("        clr     0x1048");
    add("        psha");
    add("        pula");
    add("        tsx");
    add("        cpx     #0x00FF");
    for (int filler = 0; filler < 6; ++filler) {
      add("        ldaa    0x%02X,x        ; filler %d", filler * 4, filler);
      add("        adda    #%d", filler + 1);
      add("        staa    0x%04X", 0x1050 + filler);
    }
    add("        ldaa    0x23,y");
    add("        jsr     G%dNEXT", group);
    add("        bra     G%dNEXT+1", group);
    add("G%dTAB%s   fcb     1,2,4,8,16,32,64,128", group, colon);
    add("        fdb     G%dSTART,G%dLOOP", group, group);
    add("G%dNEXT%s  rts", group, colon);
    add("        nop");
    const size_t block_morva_size = block.size() + (gnu ? block_lines : 0);
    if (morva_size + block_morva_size > size) break;
    source += block;
    morva_size += block_morva_size;
  }
  // Comment lines fill the rest, so the MORVA form has exactly `size` bytes.
  const size_t line_end = gnu ? 1 : 2;
  while (morva_size + 2 + line_end <= size) {
    const size_t length = std::min<size_t>(60, size - morva_size - line_end);
    source += '*';
    source.append(length - 1, '-');
    source += end;
    morva_size += length + 2;
  }
  return source;
}

}  // namespace morva
