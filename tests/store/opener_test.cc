// The opener: creating tables and indexes, repairing indexes, modes, messages.
#include "store/opener.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <vector>

#include "core/codepage.h"
#include "platform/env.h"
#include "store/key_expr.h"
#include "store/opener_messages.h"
#include "store/opener_testutil.h"
#include "store/rec_lock.h"

namespace dodu::store {
namespace {

class OpenerTest : public testing::OpenerFixture {
 protected:
  // Appends a record with `cpf` (and `name` in NOMECONTR when the table has it).
  void AddRecord(WorkArea& a, const std::string& cpf, const std::string& name = "") {
    OPENER_ASSERT_OK(ADD_REC(ctx, a, 5));
    Result<Record> r = a.Current();
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    OPENER_ASSERT_OK(r->PutText("CPF", cpf));
    if (!name.empty()) OPENER_ASSERT_OK(r->PutText("NOMECONTR", name));
    OPENER_ASSERT_OK(a.WriteCurrent(*r));
    a.table().UnlockRecord(a.recno());
  }

  std::vector<CdxEntry> Entries(const std::string& path, int table) {
    Result<CdxIndex> idx = CdxIndex::Open(env, path, FindTable(table)->layout);
    EXPECT_TRUE(idx.ok()) << idx.status().ToString();
    if (!idx.ok()) return {};
    Result<std::vector<CdxEntry>> all = idx->ReadAll();
    return all.ok() ? *all : std::vector<CdxEntry>{};
  }

  std::string Bytes(const std::string& path) {
    Result<std::string> b = platform::ReadWholeFile(env, path);
    return b.ok() ? *b : "";
  }

  static std::string RawText(const Record& r, const char* field) {
    Result<std::string_view> v = r.Raw(field);
    return v.ok() ? std::string(*v) : "<" + v.status().ToString() + ">";
  }

  WorkAreas areas;
};

TEST_F(OpenerTest, NewDataFolderGetsTheRegisterAndItsThreeIndexFiles) {
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9));
  for (const char* f : {"/data/IMP0920.DBF", "/data/IMP0920.CDX", "/data/IMP0920B.CDX",
                        "/data/IMP0920C.CDX"}) {
    EXPECT_TRUE(env.Exists(f)) << f;
  }
  WorkArea* reg = areas.Get(kRegisterArea);
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->alias(), "IMP0920");
  EXPECT_EQ(reg->order_count(), 3u);
  EXPECT_EQ(reg->active_order(), 1);
  EXPECT_EQ(reg->table().layout().fields(), FindTable(9)->layout);
  EXPECT_EQ(sink.status, (std::vector<std::string>{"Criando IMP0920.DBF", ""}));
}

TEST_F(OpenerTest, CreatingMessages) {
  const std::pair<int, std::string> cases[] = {
      {1, "Criando IMP0120.DBF"},  {9, "Criando IMP0920.DBF"},  {10, "Criando IMP10.DBF"},
      {21, "Criando IMP21.DBF"},   {50, "Criando DIRETOR.DBF"}, {42, ""},
      {32, ""},
  };
  for (const auto& [number, text] : cases) {
    EXPECT_EQ(CreatingMessage(number, "20"), text) << number;
  }
}

TEST_F(OpenerTest, WorkCopyOfTable12HasItsLayoutAndACpfIndex) {
  ctx.terminal = "03";
  OPENER_ASSERT_OK(OpenWorkCopy(ctx, areas, 12, false));
  WorkArea* w = areas.Get(kCarneArea);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->alias(), "TMP_1203");
  EXPECT_EQ(w->table().layout().fields().size(), 93u);
  EXPECT_TRUE(env.Exists("/work/TMP_1203.DBF"));
  EXPECT_TRUE(env.Exists("/work/TMP_1203.CDX"));
  EXPECT_EQ(w->order(0).expr().text(), "cpf");
  // Table 1's copy lives in area 21 with table 1's layout, not table 21's.
  OPENER_ASSERT_OK(OpenWorkCopy(ctx, areas, 1, false));
  EXPECT_EQ(areas.Get(kDeclarationCopyArea)->table().layout().fields().size(), 160u);
}

// Regression: the work copies of the rural tables 15 and 16 were indexed on
// the CPF alone when the opener made or rebuilt their index, while the
// declaration session looks their records up by CPF and activity ("S" Brazil,
// "N" abroad), so a reopened copy found neither activity.
TEST_F(OpenerTest, RuralWorkCopiesAreFoundByTaxpayerAndActivity) {
  for (int table : {15, 16}) {
    SCOPED_TRACE(table);
    const WorkAreaId area = WorkCopyArea(table);
    const std::string index = "/work/TMP_" + std::to_string(table) + "01.CDX";
    OPENER_ASSERT_OK(OpenWorkCopy(ctx, areas, table, false));
    for (const char* activity : {"S", "N"}) {
      WorkArea& w = *areas.Get(area);
      OPENER_ASSERT_OK(ADD_REC(ctx, w, 5));
      Record r = *w.Current();
      OPENER_ASSERT_OK(r.PutText("CPF", "12345678909"));
      OPENER_ASSERT_OK(r.PutText("ATV_BRASIL", activity));
      OPENER_ASSERT_OK(w.WriteCurrent(r));
      w.table().UnlockRecord(w.recno());
    }
    // As made, and reopened after its index was lost (rebuilt from the catalogue).
    for (bool rebuilt : {false, true}) {
      SCOPED_TRACE(rebuilt ? "rebuilt" : "as made");
      if (rebuilt) {
        areas.Close(area);
        OPENER_ASSERT_OK(env.Remove(index));
        OPENER_ASSERT_OK(OpenWorkCopy(ctx, areas, table, false));
      }
      WorkArea& w = *areas.Get(area);
      ASSERT_EQ(w.order_count(), 1u);
      OPENER_ASSERT_OK(w.SetOrder(1));
      for (const char* activity : {"N", "S"}) {
        Result<bool> hit = w.Seek(std::string("12345678909") + activity);
        ASSERT_TRUE(hit.ok()) << hit.status().ToString();
        EXPECT_TRUE(*hit) << activity;
        EXPECT_EQ(*w.Current()->GetText("ATV_BRASIL"), activity);
      }
    }
  }
}

TEST_F(OpenerTest, DefineIsCreatedWithOneDefaultsRecordOnlyOnce) {
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 43));
  areas.CloseAll();
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 43));
  WorkArea* def = areas.Get(kDefaultsArea);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->table().record_count(), 1u);
  OPENER_ASSERT_OK(def->Top());
  Result<Record> r = def->Current();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(RawText(*r, "VCTO1"), "20200630");
  EXPECT_EQ(RawText(*r, "VCTO8"), "20210129");
  EXPECT_EQ(RawText(*r, "VAL_DOLAR"), "  4.0301");
  EXPECT_EQ(RawText(*r, "VAL_SEG"), " 4.00");
  EXPECT_EQ(RawText(*r, "TEMP_SAL"), "15");
  EXPECT_EQ(*r->GetText("PROCESSA"), "N");
  EXPECT_EQ(*r->GetText("PROGCOMP"), "S");
  EXPECT_EQ(*r->GetTrimmed("BOL_NOME"), "");
}

TEST_F(OpenerTest, MissingFirstIndexPacksAndRebuildsEveryIndex) {
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9));
  WorkArea* reg = areas.Get(kRegisterArea);
  AddRecord(*reg, "11111111111", "ANA");
  AddRecord(*reg, "22222222222", "BRUNO");
  AddRecord(*reg, "33333333333", "CARLA");
  OPENER_ASSERT_OK(reg->GoTo(RecNo{2}));
  OPENER_ASSERT_OK(REC_LOCK(ctx, *reg, 0));
  OPENER_ASSERT_OK(reg->table().SetDeleted(RecNo{2}, true));
  reg->table().UnlockAll();
  areas.CloseAll();

  OPENER_ASSERT_OK(env.Remove("/data/IMP0920.CDX"));
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9));
  reg = areas.Get(kRegisterArea);
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->table().sharing(), Sharing::kShared);  // reopened in the asked mode
  EXPECT_EQ(reg->table().record_count(), 2u);            // the deleted record is gone
  EXPECT_EQ(Entries("/data/IMP0920.CDX", 9).size(), 2u);
  // The name index was there, but described the unpacked table: rebuilt too.
  std::vector<CdxEntry> names = Entries("/data/IMP0920B.CDX", 9);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1].recno, 2u);  // CARLA moved to record 2
  Result<bool> found = reg->Seek("33333333333");
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(*found);
  EXPECT_EQ(reg->recno().value, 2u);
}

TEST_F(OpenerTest, MissingSecondIndexIsRebuiltAloneWithoutPack) {
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9));
  WorkArea* reg = areas.Get(kRegisterArea);
  AddRecord(*reg, "11111111111", "ANA");
  AddRecord(*reg, "22222222222", "BRUNO");
  OPENER_ASSERT_OK(reg->GoTo(RecNo{1}));
  OPENER_ASSERT_OK(REC_LOCK(ctx, *reg, 0));
  OPENER_ASSERT_OK(reg->table().SetDeleted(RecNo{1}, true));
  reg->table().UnlockAll();
  areas.CloseAll();
  const std::string first = Bytes("/data/IMP0920.CDX");
  const std::string third = Bytes("/data/IMP0920C.CDX");

  OPENER_ASSERT_OK(env.Remove("/data/IMP0920B.CDX"));
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9));
  reg = areas.Get(kRegisterArea);
  EXPECT_EQ(reg->table().record_count(), 2u);  // no pack
  EXPECT_EQ(Entries("/data/IMP0920B.CDX", 9).size(), 2u);
  EXPECT_EQ(Bytes("/data/IMP0920.CDX"), first);
  EXPECT_EQ(Bytes("/data/IMP0920C.CDX"), third);
}

TEST_F(OpenerTest, IndexThatMissedAnAppendIsRebuilt) {
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 4));
  AddRecord(*areas.Get(WorkAreaId::OfTable(4)), "11111111111");
  areas.CloseAll();
  {
    // A write that reached the table but not its index (another tool, a crash).
    Result<std::unique_ptr<Table>> t = Table::Open(env, "/data/IMP0420.DBF", Sharing::kExclusive);
    ASSERT_TRUE(t.ok());
    Record r = (*t)->BlankRecord();
    OPENER_ASSERT_OK(r.PutText("CPF", "99999999999"));
    ASSERT_TRUE((*t)->Append(r).ok());
  }
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 4));
  EXPECT_EQ(Entries("/data/IMP0420.CDX", 4).size(), 2u);
  Result<bool> found = areas.Get(WorkAreaId::OfTable(4))->Seek("99999999999");
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(*found);
}

// Name indexes written under an earlier order hold their keys in byte order
// (0 in the order mark of their stamp) or with accents folded into their base
// letters (1), which no outside xBase engine reads; read in the national order
// their seeks would miss. The opener tells them by the mark and rebuilds them,
// once; then every name seeks onto its record.
TEST_F(OpenerTest, NameIndexInAnEarlierOrderIsRebuiltOnce) {
  const std::string path = "/data/IMP0920B.CDX";
  // AMPARO, ÁGUAS, ANZOL, ÂNGELO, Banco Crefisa, BANCO CRÉDIT, in code page 850.
  const std::vector<std::string> names = {"AMPARO", "\xB5GUAS", "ANZOL", "\xB6NGELO",
                                          "Banco Crefisa", "BANCO CR\x90" "DIT"};
  for (const char old_mark : {'\0', '\1'}) {
    SCOPED_TRACE(static_cast<int>(old_mark));
    for (const char* f :
         {"/data/IMP0920.DBF", "/data/IMP0920.CDX", "/data/IMP0920B.CDX", "/data/IMP0920C.CDX"}) {
      (void)env.Remove(f);
    }
    OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9));
    for (size_t i = 0; i < names.size(); ++i) {
      AddRecord(*areas.Get(kRegisterArea), std::string(11, static_cast<char>('1' + i)), names[i]);
    }
    areas.CloseAll();
    ASSERT_EQ(Bytes(path)[0x31], 2) << "the national order mark";
    {
      auto f = env.Open(path, platform::OpenMode::kReadWrite);
      ASSERT_TRUE(f.ok());
      const std::byte mark{static_cast<unsigned char>(old_mark)};
      ASSERT_TRUE((*f)->WriteAt(0x31, std::span<const std::byte>(&mark, 1)).ok());
    }
    OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9, /*exclusive=*/true));
    areas.CloseAll();
    const std::string rebuilt = Bytes(path);
    EXPECT_EQ(rebuilt[0x31], 2) << "rebuilt";
    OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9));
    EXPECT_EQ(Bytes(path), rebuilt) << "rebuilt once";
    // AMPARO, ANZOL, ÁGUAS, ÂNGELO, BANCO CREFISA, BANCO CRÉDIT.
    std::vector<uint32_t> order;
    for (const CdxEntry& e : Entries(path, 9)) order.push_back(e.recno);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 3, 2, 4, 5, 6}));
    WorkArea& reg = *areas.Get(kRegisterArea);
    OPENER_ASSERT_OK(reg.SetOrder(2));
    for (size_t i = 0; i < names.size(); ++i) {
      Result<bool> found = reg.Seek(UpperCp850(names[i]));
      ASSERT_TRUE(found.ok()) << found.status().ToString();
      EXPECT_TRUE(*found) << names[i];
      EXPECT_EQ(reg.recno().value, i + 1) << names[i];
    }
    areas.CloseAll();
  }
}

// A table another station held exclusively was "não está disponível", as if
// it were missing or damaged: the box now says that another station holds it.
TEST_F(OpenerTest, TableHeldExclusivelyElsewhereSaysWhoHoldsIt) {
  WorkAreas other;
  OPENER_ASSERT_OK(ABERTURA(ctx, other, 9, /*exclusive=*/true));
  Status st = ABERTURA(ctx, areas, 9);
  EXPECT_TRUE(st.IsLocked()) << st.ToString();
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(core::Cp850ToUtf8(BoxTexts()[0]),
            "IMP0920.DBF em uso exclusivo por outra estação; tente quando ela o liberar");
  EXPECT_EQ(areas.Get(kRegisterArea), nullptr);
}

TEST(OpenerMessagesTest, HeldElsewhereNamesTheTerminalOfAFolderList) {
  struct Case {
    const char* name;
    const char* expected;
  };
  for (const Case& c : std::vector<Case>{
           {"DIRET01", "DIRET01.DBF em uso: o terminal 01 já está aberto em outra estação"},
           {"diret07", "diret07.DBF em uso: o terminal 07 já está aberto em outra estação"},
           {"STATUS", "STATUS.DBF em uso exclusivo por outra estação; tente quando ela o liberar"},
           {"DIRETOR", "DIRETOR.DBF em uso exclusivo por outra estação; tente quando ela o liberar"},
       }) {
    EXPECT_EQ(core::Cp850ToUtf8(msg::HeldElsewhere(c.name)), c.expected) << c.name;
  }
}

TEST_F(OpenerTest, NetuseOfAMissingFile) {
  Status st = NETUSE(ctx, areas, "/data/NADA", false);
  EXPECT_TRUE(st.IsNotFound());
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].style, 0);
  EXPECT_EQ(sink.boxes[0].lines[0], core::Cp850("Arquivo /data/NADA.DBF não existe!"));
}

TEST_F(OpenerTest, BareNamesAreFoundInDataThenInstallationAndCreatedInData) {
  // A table only in the installation folder is found there.
  OPENER_ASSERT_OK(CRIA(ctx, 53, "/inst/AUXPAG.DBF"));
  areas.Select(kPayeesArea);
  OPENER_ASSERT_OK(NETUSE(ctx, areas, "auxpag", false));
  EXPECT_EQ(areas.Get(kPayeesArea)->table().path(), "/inst/AUXPAG.DBF");
  // A missing one is created in the data folder.
  OPENER_ASSERT_OK(
      ABREARQ(ctx, areas, {kPayersArea, 74, nullptr, "AUXFON", false, {{"", "NOME"}}}));
  EXPECT_TRUE(env.Exists("/data/AUXFON.DBF"));
  EXPECT_TRUE(env.Exists("/data/AUXFON.CDX"));
}

TEST_F(OpenerTest, ReferenceTablesAreNeverCreated) {
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 46));
  EXPECT_EQ(areas.Get(WorkAreaId::OfTable(46)), nullptr);
  EXPECT_FALSE(env.Exists("/inst/CODBENS.DBF"));
  EXPECT_TRUE(CRIA(ctx, 46, "/inst/CODBENS.DBF").IsNotFound());
  // The help table opens only when its memo file is there too.
  OPENER_ASSERT_OK(env.PutFile("/inst/HELPTXT.DBF", "not a table"));
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 45));
  EXPECT_EQ(areas.Get(WorkAreaId::OfTable(45)), nullptr);
}

TEST_F(OpenerTest, InstalledReferenceTablesOpenByTheirRules) {
  // Fixtures of installed lists, built from the fields the catalogue reads.
  for (const char* name : {"/inst/IDOCIDAD.DBF", "/inst/ECACIDAD.DBF"}) {
    ASSERT_TRUE(Table::Create(env, name, FindTable(75)->layout, Sharing::kExclusive).ok());
  }
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 75));
  EXPECT_EQ(areas.Get(kFundsArea)->table().path(), "/inst/IDOCIDAD.DBF");
  ctx.declaration_option = 44;
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 75));
  EXPECT_EQ(areas.Get(kFundsArea)->table().path(), "/inst/ECACIDAD.DBF");
  EXPECT_TRUE(env.Exists("/inst/ECACIDAD.CDX"));

  ASSERT_TRUE(Table::Create(env, "/inst/HELPTXT.DBF", FindTable(45)->layout, Sharing::kExclusive).ok());
  ASSERT_TRUE(env.Exists("/inst/HELPTXT.DBT"));
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 45));
  ASSERT_NE(areas.Get(WorkAreaId::OfTable(45)), nullptr);
  EXPECT_EQ(areas.Get(WorkAreaId::OfTable(45))->order(0).expr().text(), "UPPER(NOME)");
}

TEST_F(OpenerTest, AliasIsUsedOnceThenCleared) {
  ctx.alias = "ORIGEM";
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9));
  EXPECT_EQ(areas.Get(kRegisterArea)->alias(), "ORIGEM");
  EXPECT_TRUE(ctx.alias.empty());
  EXPECT_EQ(areas.FindAlias("origem"), areas.Get(kRegisterArea));
}

TEST_F(OpenerTest, FechaTodoKeepsTheRegisterAndTheInstallationTables) {
  for (int n : {1, 9, 21, 42}) OPENER_ASSERT_OK(ABERTURA(ctx, areas, n));
  OPENER_ASSERT_OK(OpenWorkCopy(ctx, areas, 2, false));
  FECHA_TODO(areas);
  EXPECT_EQ(areas.OpenAreas(), (std::vector<WorkAreaId>{kRegisterArea, kSettingsArea}));
}

TEST_F(OpenerTest, RecLockZeroFailsAtOnceOnARecordAnotherHolds) {
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9));
  AddRecord(*areas.Get(kRegisterArea), "11111111111");
  WorkAreas other;
  OPENER_ASSERT_OK(ABERTURA(ctx, other, 9));
  OPENER_ASSERT_OK(other.Get(kRegisterArea)->Top());
  OPENER_ASSERT_OK(REC_LOCK(ctx, *other.Get(kRegisterArea), 0));

  WorkArea& mine = *areas.Get(kRegisterArea);
  OPENER_ASSERT_OK(mine.Top());
  Status st = REC_LOCK(ctx, mine, 0);
  EXPECT_TRUE(st.IsLocked());
  EXPECT_EQ(env.fake_clock().slept_ms(), 0);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].style, 8);
  EXPECT_EQ(sink.boxes[0].lines[0],
            core::Cp850("ATENÇÃO! Registro não ficou disponível. Dado não será gravado."));

  // With time to wait, the status bar names the alias; Esc gives up.
  wait.on_poll = [](int poll) { return poll == 2; };
  EXPECT_TRUE(REC_LOCK(ctx, mine, 5).IsCancelled());
  EXPECT_EQ(wait.texts[0], "Aguardando registro ficar disponivel no arquivo IMP0920");
}

TEST_F(OpenerTest, FilLockZeroWaitsUntilTheHolderLetsGo) {
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9));
  AddRecord(*areas.Get(kRegisterArea), "11111111111");
  WorkAreas other;
  OPENER_ASSERT_OK(ABERTURA(ctx, other, 9));
  WorkArea& holder = *other.Get(kRegisterArea);
  OPENER_ASSERT_OK(holder.Top());
  OPENER_ASSERT_OK(REC_LOCK(ctx, holder, 0));

  // Esc is pressed at every poll; the holder lets go at the sixth.
  wait.on_poll = [&](int poll) {
    if (poll == 6) holder.table().UnlockAll();
    return true;
  };
  OPENER_ASSERT_OK(FIL_LOCK(ctx, *areas.Get(kRegisterArea), 0));
  EXPECT_TRUE(areas.Get(kRegisterArea)->table().HoldsTableLock());
  EXPECT_EQ(env.fake_clock().slept_ms(), 3000);
  EXPECT_EQ(wait.texts, (std::vector<std::string>{"Aguardando arquivo ficar disponivel", ""}));
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(OpenerTest, PrepRegLocksAFoundRecordOrAppendsOne) {
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9));
  WorkArea& reg = *areas.Get(kRegisterArea);
  OPENER_ASSERT_OK(PREP_REG(ctx, reg, "12345678901"));
  EXPECT_EQ(reg.table().record_count(), 1u);
  EXPECT_TRUE(reg.table().HoldsRecordLock(RecNo{1}));
  Result<Record> r = reg.Current();
  OPENER_ASSERT_OK(r->PutText("CPF", "12345678901"));
  OPENER_ASSERT_OK(reg.WriteCurrent(*r));
  reg.table().UnlockAll();

  OPENER_ASSERT_OK(PREP_REG(ctx, reg, "12345678901"));
  EXPECT_EQ(reg.table().record_count(), 1u);
  EXPECT_TRUE(reg.table().HoldsRecordLock(RecNo{1}));
}

// A declaration table deleted from a folder with declarations was created
// again empty, and the next save of every taxpayer wrote its loss for good.
// Missing beside its index files and a register with records (or, for the
// register, other declaration tables with records) it is refused, naming the
// file, and nothing is created; a table that never was is still created.
TEST_F(OpenerTest, MissingTableIsNotRecreatedOverDeclarations) {
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 2));  // a new folder: created
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 9));
  AddRecord(*areas.Get(kRegisterArea), "12345678901");
  AddRecord(*areas.Get(WorkAreaId::OfTable(2)), "12345678901");
  areas.CloseAll();
  const std::string table2 = "/data/" + TableFileName(*FindTable(2), ctx.names()) + ".DBF";
  const std::string kept = Bytes(table2);
  ASSERT_TRUE(env.Remove(table2).ok());  // its index and lock files stay, as a deletion leaves them

  Status st = ABERTURA(ctx, areas, 2);
  EXPECT_TRUE(st.IsNotFound()) << st.ToString();
  EXPECT_NE(core::Cp850ToUtf8(st.message()).find("Falta o arquivo " +
                                                 TableFileName(*FindTable(2), ctx.names()) + ".DBF"),
            std::string::npos)
      << st.ToString();
  EXPECT_FALSE(env.Exists(table2));
  ASSERT_FALSE(BoxTexts().empty());
  EXPECT_NE(core::Cp850ToUtf8(BoxTexts().back()).find("não foi recriado"), std::string::npos);

  EXPECT_TRUE(CRIA(ctx, 2, table2).IsNotFound());  // every way of making it
  EXPECT_FALSE(env.Exists(table2));

  // The register gone, beside a table with the taxpayer's records.
  ASSERT_TRUE(platform::WriteFileAtomic(env, table2, kept).ok());
  ASSERT_TRUE(env.Remove("/data/IMP0920.DBF").ok());
  EXPECT_TRUE(ABERTURA(ctx, areas, 9).IsNotFound());
  EXPECT_FALSE(env.Exists("/data/IMP0920.DBF"));
  // A table the folder never had is made as before.
  OPENER_ASSERT_OK(ABERTURA(ctx, areas, 11));
}

}  // namespace
}  // namespace dodu::store
