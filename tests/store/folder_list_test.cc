// The terminal's folder list, the start-up set and the folder switches.
#include "store/folder_list.h"

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "store/opener.h"
#include "store/opener_testutil.h"
#include "store/rec_lock.h"

namespace dodu::store {
namespace {

// Each test drives the store through the fixture's `ctx`, `env` and `sink`. `areas` stands for the
// first station; a test that needs another station makes a second `WorkAreas`.
class FolderListTest : public testing::OpenerFixture {
 protected:
  // Appends one folder entry to the open list, so `ABERTURA` must have opened `kFolderListArea`
  // first or the dereference fails. The default `SELEC` of "N" leaves the entry unselected. The
  // record's lock is dropped after the write so later calls on the list can take it.
  void AddFolder(const std::string& diretor, const std::string& selec = "N") {
    WorkArea& list = *areas.Get(kFolderListArea);
    OPENER_ASSERT_OK(ADD_REC(ctx, list, 5));
    Result<Record> r = list.Current();
    OPENER_ASSERT_OK(r->PutText("DIRETOR", diretor));
    OPENER_ASSERT_OK(r->PutText("SELEC", selec));
    OPENER_ASSERT_OK(list.WriteCurrent(*r));
    list.table().UnlockRecord(list.recno());
  }

  // DIRETOR + ":" + SELEC of every visible entry, in record order.
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    WorkArea& list = *areas.Get(kFolderListArea);
    // Order 0 walks in record order rather than an index order, so expectations list entries in
    // the order they were added.
    EXPECT_TRUE(list.SetOrder(0).ok());
    EXPECT_TRUE(list.Top().ok());
    while (!list.eof()) {
      Result<Record> r = list.Current();
      // Trimming drops the fields' padding, so an entry reads as, for example, "C:\\inst:S".
      out.push_back(*r->GetTrimmed("DIRETOR") + ":" + *r->GetTrimmed("SELEC"));
      EXPECT_TRUE(list.Skip(1).ok());
    }
    return out;
  }

  WorkAreas areas;
};

// On a fresh environment the list files are created with the terminal number ("01") in their
// names. The list is held exclusively, and its first entry is the installation folder `/inst`, in
// drive form and selected.
TEST_F(FolderListTest, NewListStartsWithTheInstallationFolderSelected) {
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 50));
  EXPECT_TRUE(env.Exists("/inst/DIRET01.DBF"));
  EXPECT_TRUE(env.Exists("/inst/DIRET01.CDX"));
  EXPECT_EQ(areas.Get(kFolderListArea)->table().sharing(), Sharing::kExclusive);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"C:\\inst:S"}));
  EXPECT_EQ(sink.status.front(), "Criando DIRETOR.DBF");
}

// The exclusive hold is what makes a second opening of terminal "01" fail as locked, leaving no
// list area in `second`.
TEST_F(FolderListTest, ASecondStationWithTheSameTerminalCannotOpenTheList) {
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 0));
  EXPECT_TRUE(IsTerminalRunning(ctx, "01"));
  EXPECT_FALSE(IsTerminalRunning(ctx, "02"));

  WorkAreas second;
  Status st = ABERTURA(ctx, second, 0);
  EXPECT_TRUE(st.IsLocked()) << st.ToString();
  EXPECT_EQ(second.Get(kFolderListArea), nullptr);

  // Another terminal number has a list of its own.
  ctx.terminal = "02";
  OPENER_ASSERT_OK(ABERTURA(ctx, second, 50));
  ctx.terminal = "01";

  // Closing every area releases the hold, so the terminal no longer counts as running and `second`
  // can open its list.
  areas.CloseAll();
  EXPECT_FALSE(IsTerminalRunning(ctx, "01"));
  OPENER_ASSERT_OK(ABERTURA(ctx, second, 0));
}

TEST_F(FolderListTest, StartUpOpensTheReferenceTablesThatExist) {
  // Only a table created beforehand is opened by start-up.
  OPENER_ASSERT_OK(CRIA(ctx, 52, "/inst/AUXBENS.DBF"));
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 0));
  EXPECT_NE(areas.Get(kFolderListArea), nullptr);
  EXPECT_NE(areas.Get(kAssetTextsArea), nullptr);
  EXPECT_NE(areas.Get(kPayeesArea), nullptr);  // created on the way
  EXPECT_EQ(areas.Get(WorkAreaId::OfTable(46)),
            nullptr);  // reference table not installed: nothing opened
}

// Fault: the start-up set and option 19 deleted every entry whose folder did not
// answer at that moment, so a network share that was down for a minute silently
// lost its place in every terminal's list. Now an entry goes only when the
// operator says so.
TEST_F(FolderListTest, UnreachableFoldersStayUnlessTheOperatorConfirms) {
  // `/srv/clientes` exists, so `C:\\SRV\\CLIENTES` resolves; `C:\\REDE\\FORA` has no folder behind
  // it.
  OPENER_ASSERT_OK(env.CreateDir("/srv/clientes"));
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 50));
  AddFolder("C:\\SRV\\CLIENTES");
  AddFolder("C:\\REDE\\FORA");
  const std::vector<std::string> all = {"C:\\inst:S", "C:\\SRV\\CLIENTES:N", "C:\\REDE\\FORA:N"};

  OPENER_ASSERT_OK(CleanFolderList(ctx, *areas.Get(kFolderListArea)));  // no screen
  EXPECT_EQ(Entries(), all);

  // Every question is recorded; answering false keeps the entry.
  std::vector<std::vector<std::string>> asked;
  ctx.confirm = [&](const std::vector<std::string>& lines) {
    asked.push_back(lines);
    return false;
  };
  OPENER_ASSERT_OK(CleanFolderList(ctx, *areas.Get(kFolderListArea)));
  EXPECT_EQ(Entries(), all);
  // Exactly one question, because the installation folder and `/srv/clientes` both resolve.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0][0], core::Cp850("A Pasta C:\\REDE\\FORA não foi encontrada!"));

  // Confirming removes only the unreachable entry, and the order of the rest is kept.
  ctx.confirm = [](const std::vector<std::string>&) { return true; };
  OPENER_ASSERT_OK(CleanFolderList(ctx, *areas.Get(kFolderListArea)));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"C:\\inst:S", "C:\\SRV\\CLIENTES:N"}));
}

TEST_F(FolderListTest, TrocasimMakesTheEntryUnderTheCursorTheDataFolder) {
  OPENER_ASSERT_OK(env.CreateDir("/srv/clientes"));
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 42));
  WorkArea& config = *areas.Get(kSettingsArea);
  // A settings record for terminal "01" gives `TROCASIM` a row on which to record the new folder.
  OPENER_ASSERT_OK(ADD_REC(ctx, config, 5));
  Result<Record> c = config.Current();
  OPENER_ASSERT_OK(c->PutText("NRO_TERM", "01"));
  OPENER_ASSERT_OK(config.WriteCurrent(*c));
  config.table().UnlockAll();

  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 50));
  AddFolder("C:\\SRV\\CLIENTES");
  // Record 2 is the entry added above; `TROCASIM` acts on whichever entry the cursor is on.
  OPENER_ASSERT_OK(areas.Get(kFolderListArea)->GoTo(RecNo{2}));
  OPENER_ASSERT_OK(TROCASIM(ctx, areas, 1, "12345678901"));

  EXPECT_EQ(ctx.data_folder, "/srv/clientes");
  // The selection moves: the old entry drops to "N" and the chosen one becomes "S".
  EXPECT_EQ(Entries(), (std::vector<std::string>{"C:\\inst:N", "C:\\SRV\\CLIENTES:S"}));
  WorkArea* reg = areas.Get(kRegisterArea);
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->table().path(), "/srv/clientes/IMP0920.DBF");
  EXPECT_EQ(reg->active_order(), 2);
  OPENER_ASSERT_OK(config.Top());
  // `ROTADOANO` takes the drive form of the resolved folder in its on-disk lowercase spelling, not
  // the entry's uppercase text.
  EXPECT_EQ(*config.Current()->GetTrimmed("ROTADOANO"), "C:\\srv\\clientes");
}

TEST_F(FolderListTest, MudadirFindsTheTaxpayerInTheOtherFolder) {
  OPENER_ASSERT_OK(env.CreateDir("/outra"));
  // An empty taxpayer number only switches folders and opens the register there.
  ASSERT_TRUE(MUDADIR(ctx, areas, "/outra", "").ok());
  WorkArea& reg = *areas.Get(kRegisterArea);
  OPENER_ASSERT_OK(reg.SetOrder(1));
  OPENER_ASSERT_OK(PREP_REG(ctx, reg, "12345678901"));
  Result<Record> r = reg.Current();
  OPENER_ASSERT_OK(r->PutText("CPF", "12345678901"));
  OPENER_ASSERT_OK(r->PutText("NOMECONTR", "ANA"));
  OPENER_ASSERT_OK(reg.WriteCurrent(*r));
  reg.table().UnlockAll();

  // The drive-form spelling reaches the same folder. The name comes back padded to its field
  // width, hence the prefix check.
  Result<std::optional<std::string>> name = MUDADIR(ctx, areas, "C:\\OUTRA", "12345678901");
  ASSERT_TRUE(name.ok()) << name.status().ToString();
  ASSERT_TRUE(name->has_value());
  EXPECT_EQ(name->value().substr(0, 3), "ANA");
  name = MUDADIR(ctx, areas, "/outra", "99999999999");
  ASSERT_TRUE(name.ok());
  // An unknown taxpayer is not an error: the result is ok with no name.
  EXPECT_FALSE(name->has_value());
}

TEST_F(FolderListTest, CriNdirAsksBeforeCreating) {
  // With no `confirm` callback the answer counts as no, and nothing is created.
  EXPECT_TRUE(CRI_NDIR(ctx, "/nova/pasta", kLabelData).IsCancelled());  // no screen: no
  EXPECT_FALSE(env.IsDirectory("/nova/pasta"));

  std::vector<std::string> lines;
  ctx.confirm = [&](const std::vector<std::string>& l) {
    lines = l;
    return true;
  };
  OPENER_ASSERT_OK(CRI_NDIR(ctx, "/nova/pasta", kLabelData));
  EXPECT_TRUE(env.IsDirectory("/nova/pasta"));
  EXPECT_EQ(lines, (std::vector<std::string>{"Pasta nova para  DODU2020?", "Cria a nova pasta?"}));

  // A folder that cannot be made: the error box names it.
  OPENER_ASSERT_OK(env.PutFile("/arquivo", "x"));
  // A plain file at `/arquivo` makes its sub-folder impossible to create, which yields a single
  // error box.
  EXPECT_FALSE(CRI_NDIR(ctx, "/arquivo/sub", kLabelOfficial).ok());
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].lines[0], "Problemas ao criar a pasta /arquivo/sub");
}

}  // namespace
}  // namespace dodu::store
