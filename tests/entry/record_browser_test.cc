// The record browser over real work copies in an in-memory Env, driven by key
// scripts on the virtual terminal.
#include "entry/record_browser.h"

#include <gtest/gtest.h>

#include "entry/edita.h"
#include "entry/profile_import.h"
#include "entry/record_write.h"
#include "entry/testutil.h"
#include "store/table.h"
#include "store/work_areas.h"

namespace dodu::entry::testing {
namespace {

using screen::Key;

// The notes list (profile 11, option 2) over the work copy of table 11.
class NotesTest : public EntryTest {
 protected:
  // Work copy of table 11. Each test starts with it empty.
  store::WorkArea& notes = WorkCopy(11);

  // Writes the text to both NOTAS and OBSERV. The notes list (option 2, checked through NOTAS) and
  // the warnings list (option 0, checked through OBSERV) both see it.
  store::RecNo Note(const std::string& text, int coderr = 0) {
    return Add(notes, [&](store::Record& r) {
      ASSERT_TRUE(r.PutText("CPF", kCpf).ok());
      ASSERT_TRUE(r.PutText("NOTAS", text).ok());
      ASSERT_TRUE(r.PutText("OBSERV", text).ok());
      ASSERT_TRUE(r.PutNumber("CODERR", core::Decimal::FromInt(coderr)).ok());
    });
  }
};

TEST_F(NotesTest, EmptyListOpensOnTheAppendRowAndEscLeavesItEmpty) {
  // On an empty table the list opens on the append row. Esc leaves it with LAPPEND and TECLAMUDA
  // set and no record created.
  term.Feed("{Esc}");
  Result<Key> k = EDITA(ec, registry, 11, 2);
  ASSERT_TRUE(k.ok()) << k.status().ToString();
  EXPECT_EQ(*k, Key::Esc());
  EXPECT_TRUE(state.TECLAMUDA);
  EXPECT_TRUE(state.LAPPEND);
  EXPECT_EQ(*notes.table().RefreshCount(), 0u);
}

TEST_F(NotesTest, LeavingTheAppendRowWithoutAnEditCreatesNothing) {
  Note("primeira");
  // Two Downs pass the only row into the append row. Enter there without typing, then Up, creates
  // nothing.
  term.Feed("{Down}{Down}{Enter}{Up}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 11, 2).ok());
  EXPECT_EQ(*notes.table().RefreshCount(), 1u);
}

TEST_F(NotesTest, TypingOnTheAppendRowCreatesThePresetRecord) {
  // Typing on the append row creates record 1 with the typed NOTAS and the preset CPF and CODERR.
  term.Feed("nova nota{Enter}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 11, 2).ok());
  ASSERT_EQ(*notes.table().RefreshCount(), 1u);
  EXPECT_EQ(Text(notes, 1, "NOTAS"), "nova nota");
  EXPECT_EQ(Text(notes, 1, "CPF"), kCpf);
  EXPECT_EQ(Number(notes, 1, "CODERR"), "0");
}

TEST_F(NotesTest, ConfirmedCellIsOnDiskForASecondOpenAtOnce) {
  Note("antes");
  store::WorkArea& a = notes;
  // Built straight from the registry so the browser can be handled one key at a time.
  Profile p = *registry.Build(ec, 11, 2);
  RecordBrowser b(ec, p, a, p.rect);
  ENTRY_ASSERT_OK(b.Init());
  term.Feed("depois{Enter}");
  ASSERT_TRUE(b.Handle(term.ReadKey(0).value()).ok());
  // The first typed key opened the edit, which read the rest itself.
  auto second = store::Table::Open(env, a.table().path(), store::Sharing::kShared);
  ASSERT_TRUE(second.ok()) << second.status().ToString();
  Result<store::Record> r = (*second)->Read(store::RecNo{1});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r->GetTrimmed("NOTAS"), "depois");
  EXPECT_FALSE(a.table().HoldsRecordLock(store::RecNo{1})) << "the lock is let go after the write";
}

TEST_F(NotesTest, CellHeldByAnotherStationIsNotWritten) {
  Note("antes");
  auto other = store::Table::Open(env, notes.table().path(), store::Sharing::kShared);
  ASSERT_TRUE(other.ok());
  // Another open holds record 1, so the browser's write cannot get it. NOTAS keeps antes and the
  // store's box reports why.
  ENTRY_ASSERT_OK((*other)->LockRecord(store::RecNo{1}));
  term.Feed("depois{Enter}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 11, 2).ok());
  EXPECT_EQ(Text(notes, 1, "NOTAS"), "antes");
  ASSERT_FALSE(StoreBoxes().empty());
  EXPECT_EQ(StoreBoxes().back(), "ATENÇÃO! Registro não ficou disponível. Dado não será gravado.");
}

TEST_F(NotesTest, EnterOnTheLastColumnWrapsToTheFirstColumnOfTheNextRow) {
  Note("um");
  Profile p = *registry.Build(ec, 11, 2);
  RecordBrowser b(ec, p, notes, p.rect);
  ENTRY_ASSERT_OK(b.Init());
  b.SetCursor(0, 1);  // OK column: ULT_POS is the last one
  term.Feed("S");
  // Handle with Enter writes the fed S to IMPRE. On the last column of the last row it moves to
  // column 0 of the append row.
  ASSERT_TRUE(b.Handle(Key::Enter()).ok());
  EXPECT_EQ(Text(notes, 1, "IMPRE"), "S");
  EXPECT_TRUE(b.appending()) << "past the last row the append row opens";
  EXPECT_EQ(b.column(), 0);
}

TEST_F(NotesTest, WarningsListShowsOnlyRowsWithText) {
  Note("aviso um", 5);
  Note("", 0);
  Note("aviso dois", 7);
  // Option 0 lists only notes whose text is not blank. Of the three, the empty one is left out.
  Profile p = *registry.Build(ec, 11, 0);
  RecordBrowser b(ec, p, notes, p.rect);
  ENTRY_ASSERT_OK(b.Init());
  EXPECT_EQ(b.rows().size(), 2u);
}

TEST_F(NotesTest, TypingInTheWarningsListLeavesForTheNotes) {
  Note("aviso", 5);
  // A typed character in the warnings list does not edit. EDITA returns it, the status line
  // announces the notes screen, and OBSERV stays as it was.
  term.Feed("x");
  Result<Key> k = EDITA(ec, registry, 11, 0);
  ASSERT_TRUE(k.ok());
  EXPECT_EQ(*k, Key::Char('x'));
  EXPECT_EQ(term.status_part(0), "Mudando para a tela de notas pessoais...");
  EXPECT_EQ(Text(notes, 1, "OBSERV"), "aviso");
}

// Enter on a finding opened its text for editing: it now goes to the screen
// the finding concerns, as Ctrl Enter did; Alt E edits the text.
TEST_F(NotesTest, EnterOrCtrlEnterOnAWarningAsksForItsScreen) {
  store::RecNo n = Note("aviso", 5);
  store::Record r = Read(notes, n);
  // PAGINA, OPCIR, REGIS and COLUN hold 4, 41, 3 and 2. They come back as the jump's screen and
  // option and as NPOSIATU and NQCOL.
  ASSERT_TRUE(r.PutNumber("PAGINA", core::Decimal::FromInt(4)).ok());
  ASSERT_TRUE(r.PutNumber("OPCIR", core::Decimal::FromInt(41)).ok());
  ASSERT_TRUE(r.PutNumber("REGIS", core::Decimal::FromInt(3)).ok());
  ASSERT_TRUE(r.PutNumber("COLUN", core::Decimal::FromInt(2)).ok());
  // Locked for the write and unlocked after, so the record is free when EDITA opens.
  ENTRY_ASSERT_OK(notes.table().LockRecord(n));
  ENTRY_ASSERT_OK(notes.table().Write(n, r));
  notes.table().UnlockRecord(n);
  for (const char* keys : {"{Ctrl Enter}", "{Enter}"}) {
    SCOPED_TRACE(keys);
    // Jump and LTEMERR are reset on each pass so the second key proves its own effect.
    state.jump.reset();
    state.LTEMERR = false;
    term.Feed(keys);
    Result<Key> k = EDITA(ec, registry, 11, 0);
    ASSERT_TRUE(k.ok());
    // Either key leaves EDITA and is returned as it came.
    EXPECT_EQ(*k, std::string(keys) == "{Enter}" ? Key::Enter() : Key::CtrlEnter());
    ASSERT_TRUE(state.jump.has_value());
    EXPECT_EQ(state.jump->screen, 4);
    EXPECT_EQ(state.jump->option, 41);
    EXPECT_TRUE(state.LTEMERR);
    EXPECT_EQ(state.NPOSIATU, 3);
    EXPECT_EQ(state.NQCOL, 2);
  }
  EXPECT_EQ(term.status_part(0), "Enter vai \x85 tela do aviso   Alt E edita o texto do aviso");
  // Alt E edits the finding's text in place.
  state.jump.reset();
  // Alt E opens the text for editing. The fed keys replace aviso with mudado, and no jump is set.
  term.Feed("{Alt E}{Ctrl Y}mudado{Enter}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 11, 0).ok());
  EXPECT_FALSE(state.jump.has_value());
  EXPECT_EQ(Text(notes, 1, "OBSERV"), "mudado");
}

TEST_F(NotesTest, InsertBeforeMovesEveryFieldOfTheLinesDown) {
  Note("um");
  store::RecNo two = Note("dois");
  Note("tres");
  {
    // A field no column shows travels with its line too.
    store::Record r = Read(notes, two);
    // REGIS and IMPRE are fields no column of the notes list shows.
    ASSERT_TRUE(r.PutNumber("REGIS", core::Decimal::FromInt(222)).ok());
    ASSERT_TRUE(r.PutText("IMPRE", "S").ok());
    ENTRY_ASSERT_OK(notes.table().LockRecord(two));
    ENTRY_ASSERT_OK(notes.table().Write(two, r));
    notes.table().UnlockRecord(two);
  }
  // Down selects dois (row 1). Ins and S insert a blank line before it.
  term.Feed("{Down}{Ins}S{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 11, 2).ok());
  // Record numbers stay put. Record 2 becomes the blank line with only CPF set, and every field of
  // dois and tres moves down to records 3 and 4.
  EXPECT_EQ(Live(notes, "NOTAS"), (std::vector<std::string>{"um", "", "dois", "tres"}));
  EXPECT_EQ(Text(notes, 2, "CPF"), kCpf);
  EXPECT_EQ(Number(notes, 2, "REGIS"), "0");
  EXPECT_EQ(Text(notes, 2, "IMPRE"), "");
  EXPECT_EQ(Number(notes, 3, "REGIS"), "222");
  EXPECT_EQ(Text(notes, 3, "IMPRE"), "S");
  EXPECT_EQ(Text(notes, 3, "OBSERV"), "dois");
  EXPECT_EQ(Text(notes, 4, "OBSERV"), "tres");
}

TEST_F(NotesTest, DeleteAsksAndRemovesTheRow) {
  Note("um");
  Note("dois");
  // Del on the first row, confirmed with S, leaves only dois live.
  term.Feed("{Del}S{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 11, 2).ok());
  EXPECT_EQ(Live(notes, "NOTAS"), (std::vector<std::string>{"dois"}));
  EXPECT_EQ(ScreenBoxes().back(), "Confirma a Exclusão dessa linha?");
}

TEST_F(NotesTest, DeleteRefusedByTheRecordLockStopsBeforeTheCascade) {
  // The row was deleted (and its linked rows with it) even when another
  // station held its record: now nothing goes and the lock message shows.
  Note("um");
  auto other = store::Table::Open(env, notes.table().path(), store::Sharing::kShared);
  ASSERT_TRUE(other.ok());
  ENTRY_ASSERT_OK((*other)->LockRecord(store::RecNo{1}));
  Profile p = *registry.Build(ec, 11, 2);
  int cascades = 0, asked = 0;
  // The comma expression counts the call and then answers yes.
  p.hooks.confirm_delete = [&](RecordBrowser&, const store::Record&) { return ++asked, true; };
  p.hooks.cascade_delete = [&](RecordBrowser&, const store::Record&) {
    ++cascades;
    return Status::Ok();
  };
  // The lock is met before anything is asked, so neither hook runs, the note stays, and the
  // store's lock box shows.
  term.Feed("{Del}{Esc}");
  ASSERT_TRUE(MOSTRA(ec, p, p.rect, 0, store::kWarningsCopyArea).ok());
  EXPECT_EQ(Live(notes, "NOTAS"), (std::vector<std::string>{"um"}));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(cascades, 0);
  ASSERT_FALSE(StoreBoxes().empty());
  EXPECT_EQ(StoreBoxes().back(), "ATENÇÃO! Registro não ficou disponível. Dado não será gravado.");
}

TEST_F(NotesTest, DeleteRunsTheCascadeHookAfterTheConfirmation) {
  store::WorkArea& assets = WorkCopy(4);
  Note("dependente");
  Add(assets, [](store::Record& r) { ASSERT_TRUE(r.PutText("I7_2", "carro").ok()); });
  Add(assets, [](store::Record& r) { ASSERT_TRUE(r.PutText("I7_2", "casa").ok()); });
  Profile p = *registry.Build(ec, 11, 2);
  p.hooks.cascade_delete = [&](RecordBrowser& b, const store::Record&) -> Status {
    // Remove every asset, each under its own lock.
    for (uint32_t i = 1; i <= 2; ++i) {
      // Each asset is changed through ChangeRecord, so each is written under its own lock.
      DODU_RETURN_IF_ERROR(ChangeRecord(b.ec(), assets, store::RecNo{i}, [](store::Record& r) {
        r.set_deleted(true);
        return Status::Ok();
      }));
    }
    return Status::Ok();
  };
  // The first Del, answered N, removes nothing. The second, confirmed with S, removes the note and
  // runs the hook, which removes both assets.
  term.Feed("{Del}N{Del}S{Esc}");
  ASSERT_TRUE(MOSTRA(ec, p, p.rect, 0, store::kWarningsCopyArea).ok());
  EXPECT_TRUE(Live(notes, "NOTAS").empty());
  EXPECT_TRUE(Live(assets, "I7_2").empty());
}

TEST_F(NotesTest, DeletingTheLastRowStartsTheAppendRow) {
  Note("um");
  Profile p = *registry.Build(ec, 11, 2);
  RecordBrowser b(ec, p, notes, p.rect);
  ENTRY_ASSERT_OK(b.Init());
  // S confirms the deletion. With no rows left the browser switches to the append row.
  term.Feed("S");
  ENTRY_ASSERT_OK(b.DeleteCurrent());
  EXPECT_TRUE(b.appending());
  EXPECT_TRUE(b.rows().empty());
}

TEST_F(NotesTest, AltDownPastesClipboardLinesInPiecesOf74) {
  std::string long_line(100, 'a');
  // Two lines, each ended by CRLF: curta and 100 a's.
  term.set_clipboard_text("curta\r\n" + long_line + "\r\n");
  term.Feed("{Alt Down}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 11, 0).ok());
  std::vector<std::string> rows = Live(notes, "OBSERV");
  // 100 characters split as 74 + 26, so the paste gives three records. Each gets CODERR 99, PAGINA
  // 0 and the fixture CPF.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "curta");
  EXPECT_EQ(rows[1], std::string(74, 'a'));
  EXPECT_EQ(rows[2], std::string(26, 'a'));
  EXPECT_EQ(Number(notes, 1, "CODERR"), "99");
  EXPECT_EQ(Number(notes, 1, "PAGINA"), "0");
  EXPECT_EQ(Text(notes, 1, "CPF"), kCpf);
}

TEST_F(NotesTest, CopyBufferCollectsLinesAndGoesToTheClipboard) {
  // The trailing blanks of primeira are dropped when it is copied.
  Note("primeira  ");
  Note("segunda");
  // Alt Up on each row collects its line. Alt End hands the buffer to the clipboard, with CRLF
  // after each line, and empties CLIPTEX.
  term.Feed("{Alt Up}{Down}{Alt Up}{Alt End}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 11, 0).ok());
  ASSERT_FALSE(term.clipboard_sets().empty());
  EXPECT_EQ(term.clipboard_sets().back(), "primeira\r\nsegunda\r\n");
  EXPECT_TRUE(state.CLIPTEX.empty());
}

TEST_F(NotesTest, AltMAndAltCCopyACellIntoTheAppendRow) {
  Note("copiar");
  // Alt M marks the cell, Down goes to the append row, and Alt C copies the mark there, creating a
  // second record.
  term.Feed("{Alt M}{Down}{Alt C}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 11, 2).ok());
  EXPECT_EQ(Live(notes, "NOTAS"), (std::vector<std::string>{"copiar", "copiar"}));
}

// The same for a list's cell: the window's Alt W ran before the typed note was
// written. It runs after the write, once.
TEST_F(NotesTest, BoundCommandTypedInACellRunsAfterTheWrite) {
  Note("um");
  std::vector<std::vector<std::string>> seen;
  (void)tk.BindKey(Key::Alt('W'), [&] { seen.push_back(Live(notes, "NOTAS")); });
  term.Feed("dois{Alt W}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 11, 2).ok());
  (void)tk.BindKey(Key::Alt('W'), nullptr);
  const std::vector<std::string> stored = Live(notes, "NOTAS");
  ASSERT_EQ(seen.size(), 1u);
  // The stored notes changed and the one snapshot equals them, so the write came before the bound
  // command ran.
  EXPECT_NE(stored, std::vector<std::string>{"um"});
  EXPECT_EQ(seen[0], stored);
}

TEST_F(NotesTest, HotKeysReachTheDeclarationsCommands) {
  Note("um");
  FakeCommands commands;
  state.commands = &commands;
  // The four keys give one save, one clock toggle and one launch of calc.exe. None of them calls
  // Leave.
  term.Feed("{Alt W}{Alt H}{Alt K}{Alt T}");
  Result<Key> k = EDITA(ec, registry, 11, 2);
  ASSERT_TRUE(k.ok());
  // Alt T leaves the list with the key; the screen loop ends the declaration.
  EXPECT_EQ(*k, Key::Alt('T'));
  EXPECT_EQ(commands.saves, 1);
  EXPECT_EQ(commands.clocks, 1);
  EXPECT_EQ(commands.leaves, 0);
  ASSERT_EQ(term.launches().size(), 1u);
  EXPECT_EQ(term.launches()[0].argv, std::vector<std::string>{"calc.exe"});
}


// The F1/F2/F3 keys of the selection lists switched to orders 1, 2 and 3 of
// whatever table the list showed, which on the register (ordered CPF, name,
// status) put F1 on the CPF order and F2 on the name. They now find the order
// by its key, on the register and on the import list (ordered name, CPF) alike.
TEST_F(EntryTest, SelectionListFunctionKeysOrderByNameCpfAndStatus) {
  // Each case opens area 9 or 70, handles its function keys, and expects these names from top to
  // bottom.
  struct Case {
    int area;
    const char* keys;
    std::vector<std::string> names;  // the rows, top down
  };
  const Case cases[] = {
      {9, "{F1}", {"ANA", "BETO", "CARLA"}},
      {9, "{F1}{F2}", {"CARLA", "ANA", "BETO"}},
      {9, "{F3}", {"BETO", "CARLA", "ANA"}},
      {70, "{F1}", {"ANA", "BETO", "CARLA"}},
      {70, "{F2}", {"CARLA", "ANA", "BETO"}},
      {70, "{F2}{F3}", {"CARLA", "ANA", "BETO"}},  // the import list has no status order
  };
  struct Taxpayer {
    const char *cpf, *name;
    int status;
  };
  // Each key gives a different order. By name: ANA, BETO, CARLA. By CPF: CARLA (111…), ANA, BETO.
  // By status: BETO (1), CARLA (2), ANA (3).
  const Taxpayer taxpayers[] = {{"22222222222", "ANA", 3}, {"33333333333", "BETO", 1},
                                {"11111111111", "CARLA", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.area) + " " + c.keys);
    ENTRY_ASSERT_OK(store::ABERTURA(ctx, areas, c.area));
    store::WorkArea& list = *areas.Get(store::WorkAreaId::OfTable(c.area));
    // The area stays open from case to case, so the taxpayers are added only the first time it is
    // seen empty.
    if (*list.table().RefreshCount() == 0) {
      for (const Taxpayer& t : taxpayers) {
        Add(list, [&](store::Record& r) {
          ASSERT_TRUE(r.PutText("CPF", t.cpf).ok());
          ASSERT_TRUE(r.PutText("NOMECONTR", t.name).ok());
          // Only area 9 has ESTATUS.
          if (c.area == 9) {
            ASSERT_TRUE(r.PutNumber("ESTATUS", core::Decimal::FromInt(t.status)).ok());
          }
        });
      }
    }
    // Reset to order 0 for each case, so only the case's keys decide the order.
    ENTRY_ASSERT_OK(list.SetOrder(0));
    Profile p;
    p.number = c.area == 9 ? 51 : 56;
    p.area = store::WorkAreaId::OfTable(c.area);
    p.rect = {3, 2, 21, 77};
    p.columns = {{"CPF", "", "", "CPF", ""}, {"NOMECONTR", "", "", "Nome", ""}};
    RecordBrowser b(ec, p, list, p.rect);
    ENTRY_ASSERT_OK(b.Init());
    term.Feed(c.keys);
    // Each key name is four characters long, so "{F1}{F2}" gives 8 / 4 = 2 keys to handle.
    for (size_t i = 0; i < std::string_view(c.keys).size() / 4; ++i) {
      ASSERT_TRUE(b.Handle(term.ReadKey(0).value()).ok());
    }
    std::vector<std::string> names;
    for (store::RecNo n : b.rows()) names.push_back(*Read(list, n).GetTrimmed("NOMECONTR"));
    EXPECT_EQ(names, c.names);
  }
}


// The import list's footing read "Nro. de Declarações.1": the count now
// stands in four places after its label.
TEST_F(EntryTest, ImportListCountsItsEntriesInFourPlaces) {
  RegisterImportProfiles(registry);
  ENTRY_ASSERT_OK(store::ABERTURA(ctx, areas, store::kSelectionListArea.number()));
  store::WorkArea& list = *areas.Get(store::kSelectionListArea);
  // A single entry, so the footing count should read 1.
  Add(list, [&](store::Record& r) { ASSERT_TRUE(r.PutText("CPF", "22222222303").ok()); });
  Profile p = *registry.Build(ec, kImportSelectionProfile, 0);
  RecordBrowser b(ec, p, list, p.rect);
  ENTRY_ASSERT_OK(b.Init());
  b.Draw();
  // Flush puts the drawn frame on the terminal before it is dumped.
  tk.Flush();
  // The count 1 padded to four places: three spaces, then 1.
  EXPECT_NE(term.DumpUtf8().find("Nro. de Declarações.   1"), std::string::npos)
      << term.DumpUtf8();
}

}  // namespace
}  // namespace dodu::entry::testing
