// Loading a declaration: the variables reset, the register and table 01 read,
// the taxpayer's live records copied into fresh work copies (or, in a
// recovery, the work copies left on disk taken as they are), the grids filled,
// the computations run and the register marked with this terminal.
#include <optional>

#include "core/codepage.h"
#include "core/picture.h"
#include "core/time_helpers.h"
#include "import/apply.h"
#include "platform/message_sink.h"
#include "declaration/session.h"
#include "declaration/internal/tables.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/work_areas.h"

namespace dodu::declaration {

using core::Decimal;
using internal::Mm;
using internal::Trimmed;
using internal::Whole;
using store::Record;
using store::WorkArea;

// Loads one declaration into the session for one request. It holds references to both, so the
// session and the request must outlive Run. Steps does the work, and Run undoes whatever a failed
// Steps left open.
class DeclarationLoader {
 public:
  // Keeps references, not copies. DeclarationSession::Load builds and runs the loader in one
  // expression, so the request it refers to lives through the whole load.
  DeclarationLoader(DeclarationSession& s, const LoadRequest& req) : s_(s), req_(req) {}

  Status Run() {
    Status st = Steps();
    // With menu option 63 the register area is left open even on failure. That option reads the
    // taxpayer's register records from the area's current record and puts the area back where it
    // was, so the caller can walk on from there.
    if (!st.ok()) {
      // Nothing half-loaded stays open; the work copies stay on disk.
      store::FECHA_PROV(s_.areas_);
      s_.areas_.Close(store::kRecoveryDeclarationArea);
      s_.areas_.Close(store::kDeclarationArea);
      if (req_.menu_option != 63) s_.areas_.Close(store::kRegisterArea);
      // Cleared so that a failed load is never taken as an open declaration, even if a previous
      // load had set it.
      s_.open_ = false;
    }
    return st;
  }

 private:
  bool recovery() const { return req_.kind == LoadKind::kRecovery; }

  // An import of this taxpayer that a crash cut short is completed before its
  // tables are read, so that nobody edits half of two declarations.
  Status CompleteInterruptedImport(store::OpenerContext& ctx) {
    store::WorkAreas own;
    Result<bool> done = import::RecoverInterruptedImport(ctx, own, req_.cpf);
    own.CloseAll();
    if (done.ok()) return Status::Ok();
    ctx.sink.Box(static_cast<int>(platform::BoxStyle::kError), {done.status().message()}, "");
    return done.status();
  }
  // kNew: the register is not read and any table 01 record found is ignored. The variables stay at
  // LIMPVAR's defaults.
  bool fresh() const { return req_.kind == LoadKind::kNew; }

  // Clears every variable, then puts back CPF, the operator and, except for a new taxpayer, the
  // name. Each default is written only when the variable exists. A flag becomes a logical or
  // "S"/"N" depending on the variable's type. The monthly grid is reset in rows 0–12, columns 1–7
  // (column 0 is untouched), to 11 blanks, the width of the picture "9999,999.99".
  void LIMPVAR() {
    DeclarationVars& v = s_.vars_;
    const std::string name = v.Text("NOMECONTR");
    v.Clear();
    v.SetText("CPF", req_.cpf);
    v.SetText("NOMEAG", s_.settings_.operator_name);
    if (!fresh()) v.SetText("NOMECONTR", name);
    auto number = [&](const char* n, int x) {
      if (v.Has(n)) v.SetNumber(n, Decimal::FromInt(x));
    };
    auto text = [&](const char* n, const char* x) {
      if (v.Has(n)) v.SetText(n, x);
    };
    auto flag = [&](const char* n, bool x) {
      if (!v.Has(n)) return;
      if (v.Type(n) == core::ValueType::kLogical) {
        v.SetLogical(n, x);
      } else {
        v.SetText(n, x ? "S" : "N");
      }
    };
    number("ESTATUS", 2);
    text("I9_4", "N");
    text("I9_5", "N");
    text("I9_6", "S");
    text("EBRASIL", "S");
    text("EXTERIOR", "N");
    text("TEMRURAL", "N");
    text("E_INVALIDO", "N");
    number("CAL_AUTO", 1);
    text("USAPADRAO", "S");
    text("SO_SIMPLES", "S");
    flag("SO_REC", true);
    flag("NEW1", true);
    flag("NOVREG", false);
    number("INDALERTA", 10);
    text("NUSUAT", "  ");
    for (int r = 0; r < 13; ++r) {
      for (int c = 1; c <= 7; ++c) s_.rec_mensal_[r][c] = std::string(11, ' ');
    }
    s_.catvatual_ = "S";
  }

  // The register record of the taxpayer: area 9's current one when the
  // selection left it there, else sought. nullopt when there is none.
  Result<std::optional<Record>> RegisterRecord() {
    // Area 9's current record is used only when its trimmed CPF matches and it is not deleted.
    // Under option 63 that record must be the taxpayer's, so a mismatch is kInvalid rather than a
    // seek. Otherwise the register is opened and sought. An empty optional means the CPF is
    // absent.
    WorkArea* reg = s_.areas_.Get(store::kRegisterArea);
    if (reg != nullptr && !reg->eof()) {
      DODU_ASSIGN_OR_RETURN(Record r, reg->Current());
      DODU_ASSIGN_OR_RETURN(std::string c, r.GetText("CPF"));
      if (Trimmed(c) == Trimmed(req_.cpf) && !r.deleted()) return std::optional<Record>(r);
    }
    if (req_.menu_option == 63) return Status::Invalid("the register is not on the taxpayer");
    DODU_RETURN_IF_ERROR(internal::OpenRegister(s_.ctx_, s_.areas_));
    reg = s_.areas_.Get(store::kRegisterArea);
    DODU_ASSIGN_OR_RETURN(bool found, reg->Seek(req_.cpf));
    if (!found) return std::optional<Record>();
    DODU_ASSIGN_OR_RETURN(Record r, reg->Current());
    return std::optional<Record>(r);
  }

  // Makes the area hide deleted records (the setting stays on the area) and reads its first live
  // record. On an empty area `out` is left as it was and the result is still Ok. kNotFound when
  // the area is not open.
  Status FirstRecord(store::WorkAreaId area, std::optional<Record>& out) {
    WorkArea* w = s_.areas_.Get(area);
    if (w == nullptr)
      return Status::NotFound("area " + std::to_string(area.number()) + " is not open");
    w->hide_deleted = true;
    DODU_RETURN_IF_ERROR(w->Top());
    if (w->eof()) return Status::Ok();
    DODU_ASSIGN_OR_RETURN(Record r, w->Current());
    out = r;
    return Status::Ok();
  }

  Status ReadRegisterAndDeclaration(std::optional<Record>& declaration) {
    store::OpenerContext& ctx = s_.ctx_;
    // Recovery takes the work copies of tables 9 and 1 as they are on disk. The register copy is
    // closed once read, but the declaration copy is left open for Steps to read and close.
    if (recovery()) {
      DODU_RETURN_IF_ERROR(
          internal::OpenWorkCopyPlain(ctx, s_.areas_, 9, store::kRegisterCopyArea));
      std::optional<Record> reg;
      DODU_RETURN_IF_ERROR(FirstRecord(store::kRegisterCopyArea, reg));
      s_.areas_.Close(store::kRegisterCopyArea);
      if (!reg) return Status::NotFound(internal::WorkCopyPath(ctx, 9) + ": empty");
      // A later load of another taxpayer on this terminal has overwritten the
      // work copies: they are no recovery of this one.
      DODU_ASSIGN_OR_RETURN(std::string c, reg->GetText("CPF"));
      if (Trimmed(c) != Trimmed(req_.cpf)) {
        return Status::NotFound("the work copies of this terminal hold another taxpayer");
      }
      DODU_RETURN_IF_ERROR(s_.vars_.Load(DeclarationSource::kRegister, *reg));
      DODU_RETURN_IF_ERROR(
          internal::OpenWorkCopyPlain(ctx, s_.areas_, 1, store::kRecoveryDeclarationArea));
      return FirstRecord(store::kRecoveryDeclarationArea, declaration);
    }
    // A new taxpayer has no register record to read. Table 01 is still opened and sought below,
    // and the area is left open for Steps.
    if (!fresh()) {
      DODU_ASSIGN_OR_RETURN(std::optional<Record> reg, RegisterRecord());
      if (!reg) return Status::NotFound("taxpayer " + req_.cpf + " is not in the register");
      DODU_RETURN_IF_ERROR(s_.vars_.Load(DeclarationSource::kRegister, *reg));
      if (req_.menu_option != 63) s_.areas_.Close(store::kRegisterArea);
    }
    DODU_RETURN_IF_ERROR(internal::OpenDeclarationTableWaiting(
        ctx, s_.areas_, 1, store::kDeclarationArea, internal::WaitKind::kLoad,
        s_.settings_.save_ask_after_ms));
    WorkArea* t01 = s_.areas_.Get(store::kDeclarationArea);
    DODU_ASSIGN_OR_RETURN(bool found, t01->Seek(req_.cpf));
    if (found) {
      DODU_ASSIGN_OR_RETURN(Record r, t01->Current());
      declaration = r;
    }
    return Status::Ok();
  }

  // Step 5: the records of table n copied into its fresh work copy.
  Status CopyTable(int n) {
    store::OpenerContext& ctx = s_.ctx_;
    std::vector<Record> records;
    if (n == 9 && req_.menu_option == 63) {
      WorkArea* reg = s_.areas_.Get(store::kRegisterArea);
      const store::RecNo at = reg->recno();
      // Collects records from the current one until the first record of another CPF, skipping
      // deleted ones.
      while (!reg->eof()) {
        DODU_ASSIGN_OR_RETURN(Record r, reg->Current());
        DODU_ASSIGN_OR_RETURN(std::string c, r.GetText("CPF"));
        if (Trimmed(c) != Trimmed(req_.cpf)) break;
        if (!r.deleted()) records.push_back(r);
        DODU_RETURN_IF_ERROR(reg->Skip(1));
      }
      DODU_RETURN_IF_ERROR(reg->GoTo(at));  // the hand-over walks on from here
    } else if (n == 9) {
      DODU_RETURN_IF_ERROR(internal::OpenRegister(ctx, s_.areas_));
      DODU_ASSIGN_OR_RETURN(
          records, internal::TaxpayerRecords(*s_.areas_.Get(store::kRegisterArea), req_.cpf));
      s_.areas_.Close(store::kRegisterArea);
    } else {
      // Area 21 belongs to the work copy of table 01 by now.
      const store::WorkAreaId area = store::DeclarationTableArea(n);
      DODU_RETURN_IF_ERROR(internal::OpenDeclarationTableWaiting(
          ctx, s_.areas_, n, area, internal::WaitKind::kLoad, s_.settings_.save_ask_after_ms));
      // Read before the layout is taken and the area closed, but checked only after the close, so
      // a failed read never leaves the table open.
      Result<std::vector<Record>> got = internal::TaxpayerRecords(*s_.areas_.Get(area), req_.cpf);
      DeclarationSession::StoredImage stored{s_.areas_.Get(area)->table().shared_layout(), {}};
      s_.areas_.Close(area);
      DODU_RETURN_IF_ERROR(got.status());
      records = std::move(got).value();
      for (const Record& r : records) stored.records.push_back(r.bytes());
      s_.stored_[n] = std::move(stored);
    }
    // Written even when `records` is empty, so the work copy never keeps rows of an earlier load.
    return internal::WriteWorkCopy(ctx, s_.areas_, n, records);
  }

  // Rows 0–11 hold months 1–12, and columns 1–7 hold the monthly fields. A zero shows as 11
  // blanks. Progress grows by 2 per month, 24 in all.
  void FillMonthlyGrid() {
    const core::Picture pic = core::Picture::Parse("@Ez 9999,999.99");
    auto cell = [&](const Decimal& v) {
      return v.IsZero() ? std::string(11, ' ') : pic.FormatNumber(v);
    };
    for (int m = 1; m <= 12; ++m) {
      for (int c = 1; c <= 7; ++c)
        s_.rec_mensal_[m - 1][c] = cell(s_.vars_.Number(MonthlyFieldName(c, m)));
      s_.display_.ProgressAdd(2);
    }
    const int64_t cal_auto = Whole(s_.vars_.Number("CAL_AUTO"));
    // Only CAL_AUTO 2 or 4 fills the totals row 12, and only for columns 1–5. Otherwise it keeps
    // LIMPVAR's blanks. Example: 100 in January and 50 in March of column 1 give 150 in row 12. A
    // zero total stays blank.
    if (cal_auto == 2 || cal_auto == 4) {
      for (int c = 1; c <= 5; ++c) {
        Decimal total;
        for (int m = 1; m <= 12; ++m) total += s_.vars_.Number(MonthlyFieldName(c, m));
        s_.rec_mensal_[12][c] = cell(total);
      }
    }
  }

  // Writes this terminal into NUSUAT of the taxpayer's register record. The record is unlocked
  // whatever the write returned. If the lock cannot be had, the error box is shown and its status
  // fails the load. No record: Ok, nothing written. The register is closed afterwards.
  Status MarkRegister() {
    store::OpenerContext& ctx = s_.ctx_;
    DODU_RETURN_IF_ERROR(internal::OpenRegister(ctx, s_.areas_));
    WorkArea* reg = s_.areas_.Get(store::kRegisterArea);
    DODU_ASSIGN_OR_RETURN(bool found, reg->Seek(req_.cpf));
    Status st = Status::Ok();
    if (found) {
      // A register record is never written without its lock.
      st = internal::LockWithRetries(ctx, *reg, s_.settings_.lock_attempts);
      if (st.ok()) {
        Result<Record> r = reg->Current();
        st = r.status();
        if (st.ok()) st = r->PutText("NUSUAT", ctx.terminal);
        if (st.ok()) st = reg->WriteCurrent(*r);
        reg->table().UnlockRecord(reg->recno());
      } else {
        s_.display_.ErrorBox({core::Cp850("Registro do contribuinte não ficou disponível."),
                              core::Cp850("A declaração não foi aberta.")});
      }
    }
    s_.areas_.Close(store::kRegisterArea);
    return st;
  }

  // The order matters. Session state is reset first, so a failure leaves open_ false. NOMECONTR is
  // set before LIMPVAR so that an existing taxpayer keeps the requested name. Interrupted imports
  // are finished before any table is read. Register and table 01 variables are loaded before the
  // work copies are built. The computations run last.
  Status Steps() {
    DeclarationSession& s = s_;
    store::OpenerContext& ctx = s.ctx_;
    s.open_ = false;
    s.rural_loaded_ = false;
    s.stored_.clear();
    s.cpf_ = req_.cpf;
    s.new_taxpayer_ = fresh();
    s.menu_option_ = req_.menu_option;
    s.ini_decla_ = ctx.env.clock().SecondsSinceMidnight();
    s.fim_decla_ = s.ini_decla_;
    s.sem_salv_ = core::SegHora(s.ini_decla_);
    s.display_.ProgressReset();
    s.vars_.SetText("NOMECONTR", req_.name);
    LIMPVAR();
    (void)store::ABERTURA(ctx, s.areas_, 51);  // the SELIC rates, a reference table
    DODU_RETURN_IF_ERROR(CompleteInterruptedImport(ctx));

    std::optional<Record> declaration;
    DODU_RETURN_IF_ERROR(ReadRegisterAndDeclaration(declaration));
    if (fresh()) {
      s.display_.FrameText("Criando os dados.");
      // Resets again, since ReadRegisterAndDeclaration may have changed variables. A new taxpayer
      // starts from the defaults only.
      LIMPVAR();
    } else {
      s.display_.FrameText("Reprocessando...");
      // The table 01 record is loaded over the register's variables. Without one, the register's
      // values and the defaults stay.
      if (declaration)
        DODU_RETURN_IF_ERROR(s.vars_.Load(DeclarationSource::kDeclaration, *declaration));
    }
    // Closes whichever area held table 01 or its recovery copy.
    s.areas_.Close(recovery() ? store::kRecoveryDeclarationArea : store::kDeclarationArea);

    // In a normal load each work copy is rebuilt from the live tables before it is opened. In a
    // recovery the copies on disk are opened as they are. Progress grows by 3 per table.
    for (int n : internal::WorkCopyTables()) {
      if (!recovery()) DODU_RETURN_IF_ERROR(CopyTable(n));
      DODU_RETURN_IF_ERROR(internal::OpenWorkCopyArea(ctx, s.areas_, n, !recovery()));
      DODU_RETURN_IF_ERROR(s.areas_.Get(store::WorkCopyArea(n))->Top());
      s.display_.ProgressAdd(3);
    }

    std::optional<Record> monthly;
    // The monthly variables come from the first live record of the carnê area, if there is one.
    DODU_RETURN_IF_ERROR(FirstRecord(store::kCarneArea, monthly));
    if (monthly) DODU_RETURN_IF_ERROR(s.vars_.Load(DeclarationSource::kMonthly, *monthly));
    FillMonthlyGrid();

    // The spouse lookup runs only for menu options below 61 and when I9_4 is "S".
    if (req_.menu_option < 61 && Trimmed(s.vars_.Text("I9_4")) == "S") {
      DODU_RETURN_IF_ERROR(s.hooks_.BUSCA_CONJU(s));
    }
    // Rewound so the computations that follow start from each table's first record.
    for (store::WorkAreaId area : {store::kAssetsArea, store::kIncomeArea, store::kGainsArea}) {
      DODU_RETURN_IF_ERROR(s.areas_.Get(area)->Top());
    }
    if (s.vars_.Has("DAY_TRADE")) s.vars_.SetText("DAY_TRADE", "1");
    DODU_RETURN_IF_ERROR(s.hooks_.CALC_GRV(s));
    DODU_RETURN_IF_ERROR(s.hooks_.SOMA_NTRIB(s, 0));
    DODU_RETURN_IF_ERROR(s.hooks_.BALANCO(s));
    s.areas_.Select(store::kRuralArea);

    // With no rural activity the rural fields that exist are zeroed, so earlier values do not
    // enter CALC. With rural activity the annex is filled from catvatual_ ("S" from LIMPVAR), and
    // its totals are added when TIPO_LANCA is 0.
    if (Trimmed(s.vars_.Text("TEMRURAL")) == "S") {
      DODU_RETURN_IF_ERROR(s.PRENCHEAAR(s.catvatual_));
      if (Whole(s.vars_.Number("TIPO_LANCA")) == 0) DODU_RETURN_IF_ERROR(s.hooks_.RuralTotals(s));
    } else {
      for (const char* f :
           {"TRIB_EX",  "NTRIB_EX", "PREJU_EX", "DIVAD_EX", "DIVPG_EX", "DIVAN_EX", "TRIB_BR",
            "NTRIB_BR", "PREJU_BR", "DIVAD_BR", "DIVPG_BR", "DIVAN_BR", "PREJRUR",  "AMORUR",
            "I3_11",    "I13_07",   "I4R_04",   "I4R_07",   "I5_08",    "I5_09",    "I5_10"}) {
        if (s.vars_.Has(f)) s.vars_.SetNumber(f, Decimal());
      }
    }
    DODU_RETURN_IF_ERROR(s.hooks_.CALC(s, 1, 0));
    DODU_RETURN_IF_ERROR(s.hooks_.CALC(s, 2, 0));

    // Only option 11 takes this step. The register is marked for an existing taxpayer when
    // mark_open is set. NUSUAT among the variables is set to this terminal in either case.
    if (req_.menu_option == 11) {
      if (!fresh() && s.settings_.mark_open) DODU_RETURN_IF_ERROR(MarkRegister());
      s.vars_.SetText("NUSUAT", ctx.terminal);
    }
    s.areas_.Select(store::kRuralArea);
    // Set only here, once every step has succeeded.
    s.open_ = true;
    return Status::Ok();
  }

  DeclarationSession& s_;
  const LoadRequest& req_;
};

// A new loader for each call, so no state carries from one load to the next.
Status DeclarationSession::Load(const LoadRequest& request) {
  return DeclarationLoader(*this, request).Run();
}

}  // namespace dodu::declaration
