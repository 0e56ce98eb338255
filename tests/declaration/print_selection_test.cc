/*
 * Checks the print-selection logic. MontaItens rewrites a selection's sheet index (QUEMOD) and
 * page index (QUEPAG) in place to fit the report kind (QUEIMP), and builds the captions of the
 * print menu. SelectPrintItem sets one index from a menu code and a choice, cut to that kind's
 * limits. SetPrintFlag switches the 6a–6c answers, and MosConfimpLines renders the shown selection
 * from a selection plus its captions. PrintSelectionFields turns the selection into named values
 * for the settings record. Each test builds its selection with With, then reads back both the
 * selection and the produced text.
 */
#include "declaration/print_selection.h"

#include <gtest/gtest.h>

namespace dodu::declaration {
namespace {

// Only the four indexes are set here. Every other field keeps PrintSelection's default, and QUECON
// is 1 unless given.
declaration::PrintSelection With(int queimp, int quemod, int quepag, int quecon = 1) {
  declaration::PrintSelection s;
  s.queimp = queimp;
  s.quemod = quemod;
  s.quepag = quepag;
  s.quecon = quecon;
  return s;
}

// MONTA_ITENS for every report kind: what it makes of the sheet and page indexes
// and the captions of items 2 and 3.
TEST(PrintSelectionTest, MontaItensNormalisesEachReportKind) {
  struct Case {
    int queimp, quemod, quepag;
    int want_mod, want_pag;
    const char* item2;
    const char* item3;
  } cases[] = {
      {1, 3, 9, 1, 9, "2 Folha avulsa  ", "3 Resumo c/Balanço   "},
      {2, 1, 11, 1, 11, "2 Folha avulsa  ", "3 Só a Malha fina    "},
      {3, 2, 2, 1, 2, "2 Folha avulsa  ", "3 página 1   "},
      {3, 1, 9, 1, 3, "2 Folha avulsa  ", "3 página 2   "},
      {4, 2, 3, 1, 3, "2 Folha avulsa  ", "3 Folha única"},
      {5, 2, 7, 2, 1, "2 Formulário Contínuo", "3 Folha única"},
      {5, 3, 1, 3, 1, "2 Darf pré-impresso  ", "3 Folha única"},
      {6, 3, 4, 1, 1, "2 Folha avulsa  ", "3 Folha única"},
      {11, 1, 1, 1, 1, "2 Folha avulsa  ", "3 Folha única"},
      {12, 2, 5, 2, 1, "2 Folha avulsa  ", "3 Folha única"},
      {12, 1, 1, 1, 1, "2 Etiquetas          ", "3 Folha única"},
      {13, 2, 2, 1, 1, "2 Folha avulsa  ", "3 Folha única"},
      {14, 4, 3, 4, 1, "2 Pimaco 8296   ", "3 Folha única"},
      {14, 2, 1, 2, 1, "2 12 Eti. 90x24 ", "3 Folha única"},
      {15, 2, 2, 1, 1, "2 Folha avulsa  ", "3 Folha única"},
      // The history report has no limits of its own: it is treated as kinds 6 to 11.
      {16, 3, 5, 1, 1, "2 Folha avulsa  ", "3 Folha única"},
  };
  // Each row is one report kind. For example, {3, 1, 9} comes back with page 3, captioned "3
  // página 2", while {3, 2, 2} keeps page 2, captioned "3 página 1". So kind 3 both caps and
  // relabels the page index.
  for (const Case& c : cases) {
    declaration::PrintSelection s = With(c.queimp, c.quemod, c.quepag);
    declaration::PrintCaptions cap = declaration::MontaItens(s);
    // The loop has no per-row test name, so the trace names the failing row's inputs.
    SCOPED_TRACE("QUEIMP " + std::to_string(c.queimp) + " QUEMOD " + std::to_string(c.quemod) +
                 " QUEPAG " + std::to_string(c.quepag));
    // The selection itself is checked after the call because MontaItens writes the normalised
    // indexes back into it.
    EXPECT_EQ(s.quemod, c.want_mod);
    EXPECT_EQ(s.quepag, c.want_pag);
    EXPECT_EQ(cap.item2, c.item2);
    EXPECT_EQ(cap.item3, c.item3);
  }
}

TEST(PrintSelectionTest, CaptionsOfItemsOneAndFour) {
  // Kind 7 with QUECON 2 gives the "Renda variável" and "Vários" captions. Items 5 and 7 here
  // carry no printer name and no number of copies.
  declaration::PrintSelection s = With(7, 1, 1, 2);
  declaration::PrintCaptions cap = declaration::MontaItens(s);
  EXPECT_EQ(cap.item1, "1 Renda variável      ");
  EXPECT_EQ(cap.item4, "4 Vários      ");
  EXPECT_EQ(cap.item5, "5  - Seleção da Impressora");
  EXPECT_EQ(cap.item7, "7  - Número de Vias ");
  // Kind 16 replaces item 1 with the history caption whatever the other indexes are.
  declaration::PrintSelection h = With(16, 1, 1, 5);
  EXPECT_EQ(declaration::MontaItens(h).item1, "1 Historicos");
}

// Fault mended: the indexes come from the settings record, whose fields hold any
// number of their width; used as they are they pick entries outside the lists (no
// caption, or a read past the end). Every index is moved into its list.
TEST(PrintSelectionTest, StoredIndexesOutsideTheirListsAreClamped) {
  struct Case {
    int queimp, quemod, quepag, quecon;
    int want_imp, want_mod, want_pag, want_con;
    const char* item1;
    const char* item2;
    const char* item3;
    const char* item4;
  } cases[] = {
      {0, 0, 0, 0, 1, 1, 1, 1, "1 DArevu modo Receita ", "2 Folha avulsa  ",
       "3 Tudo na declaração  ", "4 Individual  "},
      {17, 1, 1, 6, 16, 1, 1, 5, "1 Historicos", "2 Folha avulsa  ", "3 Folha única",
       "4 Grupo selec."},
      {99, 9, 99, 9, 16, 1, 1, 5, "1 Historicos", "2 Folha avulsa  ", "3 Folha única",
       "4 Grupo selec."},
      {1, 1, 12, 1, 1, 1, 11, 1, "1 DArevu modo Receita ", "2 Folha avulsa  ",
       "3 Só a Malha fina    ", "4 Individual  "},
      {1, 1, -3, 1, 1, 1, 1, 1, "1 DArevu modo Receita ", "2 Folha avulsa  ",
       "3 Tudo na declaração  ", "4 Individual  "},
      {5, 9, 1, 1, 5, 3, 1, 1, "1 Darfes              ", "2 Darf pré-impresso  ",
       "3 Folha única", "4 Individual  "},
      {12, 0, 1, 1, 12, 1, 1, 1, "1 Cadastro           ", "2 Etiquetas          ",
       "3 Folha única", "4 Individual  "},
      // Kind 14 keeps its sheet kind; 9 is beyond the four label sheets.
      {14, 9, 1, 1, 14, 4, 1, 1, "1 Etiquetas para CD  ", "2 Pimaco 8296   ", "3 Folha única",
       "4 Individual  "},
      {14, 0, 1, 1, 14, 1, 1, 1, "1 Etiquetas para CD  ", "2 8 Eti. 116x37 ", "3 Folha única",
       "4 Individual  "},
  };
  // Traced rows: QUEIMP 17 or 99 drop to 16, and 0 rises to 1. QUECON 6 or 9 drops to 5. For kind
  // 1, QUEPAG 12 drops to 11 and -3 rises to 1. Kind 5 takes QUEMOD 9 down to 3, its last sheet.
  for (const Case& c : cases) {
    declaration::PrintSelection s = With(c.queimp, c.quemod, c.quepag, c.quecon);
    declaration::PrintCaptions cap = declaration::MontaItens(s);
    SCOPED_TRACE(std::to_string(c.queimp) + "/" + std::to_string(c.quemod) + "/" +
                 std::to_string(c.quepag) + "/" + std::to_string(c.quecon));
    EXPECT_EQ(s.queimp, c.want_imp);
    EXPECT_EQ(s.quemod, c.want_mod);
    EXPECT_EQ(s.quepag, c.want_pag);
    EXPECT_EQ(s.quecon, c.want_con);
    EXPECT_EQ(cap.item1, c.item1);
    EXPECT_EQ(cap.item2, c.item2);
    EXPECT_EQ(cap.item3, c.item3);
    EXPECT_EQ(cap.item4, c.item4);
  }
}

// SELITEMIMP: sheet and page are cut to the limits of the report kind chosen.
TEST(PrintSelectionTest, SelectPrintItemCutsToTheLimitsOfTheKind) {
  // Code 41 sets QUEIMP, 42 QUEMOD, 43 QUEPAG and 44 QUECON; any other accepted code, here 47,
  // sets NRO_VIAS. With kind 1, code 43 and choice 12, the page stops at 11; with kind 3 and
  // choice 11 it stops at 3.
  struct Case {
    int queimp, code, choice;
    int want;  // the value of the index the code sets
  } cases[] = {
      {1, 42, 3, 1},  {5, 42, 2, 2},   {5, 42, 4, 3},  {12, 42, 3, 2}, {14, 42, 4, 4},
      {16, 42, 3, 1}, {1, 43, 11, 11}, {1, 43, 12, 11}, {3, 43, 11, 3}, {4, 43, 3, 1},
      {16, 43, 2, 1}, {1, 44, 5, 5},   {1, 44, 6, 5},  {1, 41, 16, 16}, {1, 41, 0, 1},
      {1, 47, 0, 1},  {1, 47, 9, 9},
  };
  for (const Case& c : cases) {
    declaration::PrintSelection s = With(c.queimp, 1, 1);
    ASSERT_TRUE(declaration::SelectPrintItem(s, c.code, c.choice));
    // Reads back whichever field the row's code is expected to have set.
    int got = c.code == 41   ? s.queimp
              : c.code == 42 ? s.quemod
              : c.code == 43 ? s.quepag
              : c.code == 44 ? s.quecon
                             : s.nro_vias;
    EXPECT_EQ(got, c.want) << "QUEIMP " << c.queimp << " code " << c.code << " choice "
                           << c.choice;
  }
  // Code 45 is refused. Comparing with a fresh default selection proves the refusal changed no
  // field.
  declaration::PrintSelection s;
  EXPECT_FALSE(declaration::SelectPrintItem(s, 45, 1));
  EXPECT_EQ(s, declaration::PrintSelection());
}

TEST(PrintSelectionTest, FlagsAndTheShownSelection) {
  // Flag 1 set false shows as "6a … = N", and flag 3 set true as "6c … = S". Flag 4 is outside the
  // three answers, so the call returns false.
  declaration::PrintSelection s = With(2, 1, 4, 3);
  s.nomeimp = "NAO DOS";
  ASSERT_TRUE(declaration::SetPrintFlag(s, 1, false));
  ASSERT_TRUE(declaration::SetPrintFlag(s, 3, true));
  EXPECT_FALSE(declaration::SetPrintFlag(s, 4, true));
  s.nro_vias = 2;
  declaration::PrintCaptions cap = declaration::MontaItens(s);
  std::vector<std::string> expected = {
      "1 DArevu modo  Vesk  ",
      "2 Folha avulsa  ",
      "3 Só IR Sem a Malha  ",
      "4 Todos       ",
      "Impressora NAO DOS",
      "6a - Mostra as Impressoras = N",
      "6b - Mostra o texto antes  = S",
      "6c - Copia o texto impresso= S",
      "7  - Número de Vias 2",
  };
  // Nine lines come back in a fixed order: items 1 to 4, the printer, answers 6a to 6c, then the
  // number of copies.
  EXPECT_EQ(declaration::MosConfimpLines(s, cap), expected);
}

// A new terminal showed a blank answer for the text copy, whose blank MOSCPF
// keeps no copy just as "N" does.
TEST(PrintSelectionTest, BlankTextCopyAnswerShowsAsNo) {
  // A default selection starts with an empty MOSCPF, which this test relies on.
  declaration::PrintSelection s;
  ASSERT_EQ(s.moscpf, "");
  // Index 7 is the 6c line, the eighth of the nine.
  const std::vector<std::string> lines = declaration::MosConfimpLines(s, declaration::MontaItens(s));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[7], "6c - Copia o texto impresso= N");
}

TEST(PrintSelectionTest, FieldsWrittenToTheSettingsRecord) {
  declaration::PrintSelection s = With(5, 2, 1, 4);
  s.moscpf = "S";
  // The names come back in a fixed order, and IntOf and CharOf look a value up by name. LINETI
  // reads 6 although the test never sets it.
  declaration::FieldValues f = declaration::PrintSelectionFields(s);
  std::vector<std::string> names;
  for (const declaration::FieldValue& v : f) names.push_back(v.name);
  EXPECT_EQ(names, (std::vector<std::string>{"QUEIMP", "QUEMOD", "QUEPAG", "QUECON", "COMPAGA",
                                             "IMPBEM", "IMPBAL", "MOSIMP", "MOSTEL", "MOSCPF",
                                             "MARESQ", "INIFOL", "LINETI", "NRO_LIN"}));
  EXPECT_EQ(declaration::IntOf(f, "QUEMOD"), 2);
  EXPECT_EQ(declaration::IntOf(f, "QUECON"), 4);
  EXPECT_EQ(declaration::CharOf(f, "MOSCPF"), "S");
  EXPECT_EQ(declaration::IntOf(f, "LINETI"), 6);
}

}  // namespace
}  // namespace dodu::declaration
