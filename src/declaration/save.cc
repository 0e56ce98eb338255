// Saving a declaration: the register summaries computed from the work copies,
// the work copy of table 01 refreshed from the variables, then every shared
// declaration table had exclusively and the register record locked, and the
// taxpayer's records of all of them written as one change under the intent
// log (import/logged_change.h): a save killed or failing anywhere leaves the
// old declaration or the new one in every table, never a mix. A final save
// clears this terminal's `NUSUAT` in the same change.
#include <optional>

#include "core/codepage.h"
#include "core/time_helpers.h"
#include "declaration/gain_records.h"
#include "declaration/session.h"
#include "declaration/internal/tables.h"
#include "import/apply.h"
#include "import/logged_change.h"
#include "gains/totals.h"
#include "store/record_values.h"
#include "tax/carne.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/replace.h"
#include "store/work_areas.h"

namespace dodu::declaration {

using core::Decimal;
using internal::Mm;
using internal::Trimmed;
using internal::Whole;
using store::RecNo;
using store::Record;
using store::WorkArea;

namespace {

std::vector<std::string> LockRefusedBox() {
  return {core::Cp850("Registro do contribuinte não ficou disponível."),
          core::Cp850("A declaração não foi salva e continua aberta.")};
}

}  // namespace

class DeclarationSaver {
 public:
  DeclarationSaver(DeclarationSession& s, SaveMode mode)
      : s_(s), final_(mode == SaveMode::kFinal) {}

  SaveReport Run() {
    SaveReport report;
    report.not_saved = Order();
    if (!s_.open_) {
      report.status = Status::Invalid("no declaration is open");
      return report;
    }
    WorkArea* reg = s_.areas_.Get(store::kRegisterArea);
    const bool kept_register = reg != nullptr && s_.menu_option_ == 63;
    std::optional<RecNo> reg_at;
    int reg_order = 0;
    if (kept_register) {
      if (!reg->eof()) reg_at = reg->recno();
      reg_order = reg->active_order();
    }
    const store::WorkAreaId selected = s_.areas_.current();

    report.status = Steps(report);
    if (!final_ && s_.display_open_) s_.display_.SavingWindow(false);
    s_.display_open_ = false;
    s_.display_.StatusText("");

    if (kept_register) {
      // The hand-over of every declaration walks on from where it was.
      if (WorkArea* r = s_.areas_.Get(store::kRegisterArea)) {
        (void)r->SetOrder(reg_order);
        if (reg_at) (void)r->GoTo(*reg_at);
      }
    } else {
      s_.areas_.Close(store::kRegisterArea);
    }
    if (report.ok() && final_) {
      store::FECHA_PROV(s_.areas_);
      s_.open_ = false;
    } else {
      s_.areas_.Select(selected);
    }
    return report;
  }

 private:
  // With rural activity tables 1 to 21, else 1 to 14 and then 20; never 9 or
  // 13 (the register is written from the variables, the ledger has no copy).
  std::vector<int> Order() const {
    const bool rural = Trimmed(s_.vars_.Text("TEMRURAL")) == "S";
    std::vector<int> out;
    for (int n = 1; n <= (rural ? 21 : 14); ++n) {
      if (n != 9 && n != 13) out.push_back(n);
    }
    if (!rural) out.push_back(20);
    return out;
  }

  Status Summaries() {
    DeclarationVars& v = s_.vars_;
    std::vector<tax::CarneRow> carne;
    if (WorkArea* w = s_.areas_.Get(store::kCarneArea)) {
      DODU_ASSIGN_OR_RETURN(auto records, store::NumberedLiveRecords(w->table()));
      for (const auto& [n, r] : records) {
        tax::CarneRow& row = carne.emplace_back();
        for (int m = 1; m <= 12; ++m) {
          row.at(tax::kCorrected, m) = store::NumberOr(r, tax::CarneFieldName(tax::kCorrected, m));
        }
      }
    }
    std::vector<gains::Gain> gains;
    if (WorkArea* w = s_.areas_.Get(store::kGainsArea)) {
      DODU_ASSIGN_OR_RETURN(auto records, store::NumberedLiveRecords(w->table()));
      for (const auto& [n, r] : records) {
        DODU_ASSIGN_OR_RETURN(gains::Gain g, GainOf(r));
        gains.push_back(std::move(g));
      }
    }
    const tax::CarneSummary c = tax::CarneSummaryOf(carne);
    const gains::RegisterSummary g = gains::RegisterSummaryOf(gains);
    v.SetNumber("NRCLEAO", Decimal::FromInt(c.months));
    v.SetNumber("DFCLEAO", c.due);
    v.SetNumber("NRGCAPIT", Decimal::FromInt(g.gain_months));
    v.SetNumber("DFGCAPIT", g.gain_due);
    v.SetNumber("NRRVARIV", Decimal::FromInt(g.variable_months));
    v.SetNumber("DFRVARIV", g.variable_due);
    return Status::Ok();
  }

  // The quotas of the register from the figures of the calculation just run:
  // taken before it, a save left the quota of the previous calculation there.
  void QuotaSummary() {
    DeclarationVars& v = s_.vars_;
    v.SetNumber("NRQUOTA", v.Number("QTD_QUOTA"));
    v.SetNumber("DFQUOTA", v.Number("I13_37"));
  }

  Status OpenRegister() {
    WorkArea* reg = s_.areas_.Get(store::kRegisterArea);
    if (reg != nullptr && s_.menu_option_ == 63) return reg->SetOrder(1);
    return internal::OpenRegister(s_.ctx_, s_.areas_);
  }

  Status AppendUsageLog(const std::string& start, const std::string& end, int64_t elapsed) {
    store::OpenerContext& ctx = s_.ctx_;
    DODU_RETURN_IF_ERROR(internal::OpenSharedBriefly(
        ctx, [&](store::OpenerContext& c) { return store::ABERTURA(c, s_.areas_, 73); }));
    WorkArea* log = s_.areas_.Get(store::kUsageLogArea);
    if (log == nullptr) return Status::NotFound("the usage log did not open");
    Status st = store::ADD_REC(ctx, *log, 5);
    if (st.ok()) {
      Record r = log->table().BlankRecord();
      const platform::CivilTime today = ctx.env.clock().Today();
      st = r.PutText("NOMEAG", s_.settings_.operator_name);
      if (st.ok()) st = r.PutText("CPF", s_.cpf_);
      if (st.ok()) st = r.PutText("NOMECONTR", s_.vars_.Text("NOMECONTR"));
      if (st.ok())
        st = r.PutDate(
            "DATAUSO",
            core::Date::FromYmd(today.year, today.month, today.day).value_or(core::Date()));
      if (st.ok()) st = r.PutText("INIUSO", start);
      if (st.ok()) st = r.PutText("FIMUSO", end);
      if (st.ok()) st = r.PutText("TEMUSO", core::SegHora(elapsed));
      if (st.ok()) st = log->WriteCurrent(r);
      log->table().UnlockRecord(log->recno());
    }
    s_.areas_.Close(store::kUsageLogArea);
    return st;
  }

  // Step 8: the variables into the work copy of table 01; its replacement
  // carries them to the shared table with the others.
  Status WriteDeclarationCopy() {
    WorkArea* w = s_.areas_.Get(store::kDeclarationCopyArea);
    if (w == nullptr) return Status::Invalid("the work copy of table 01 is not open");
    const RecNo at = w->recno();
    DODU_RETURN_IF_ERROR(w->Top());
    Record r = w->table().BlankRecord();
    const bool found = !w->eof();
    if (found) {
      DODU_ASSIGN_OR_RETURN(r, w->Current());
    }
    DODU_RETURN_IF_ERROR(s_.vars_.Store(DeclarationSource::kDeclaration, r));
    DODU_RETURN_IF_ERROR(r.PutText("CPF", s_.cpf_));
    if (found) {
      DODU_RETURN_IF_ERROR(w->WriteCurrent(r));
      if (at.value != 0) DODU_RETURN_IF_ERROR(w->GoTo(at));
      return Status::Ok();
    }
    DODU_ASSIGN_OR_RETURN(RecNo n, w->table().Append(r));
    w->table().UnlockRecord(n);
    return w->GoTo(n);
  }

  // Step 3 of SALVA_PARC: assets and debts renumbered, the seller's CPF of the
  // capital gains filled in.
  Status Prepare(int n, WorkArea& w) {
    // Rural variables that never held an activity of this declaration (the
    // activity was marked after the load) would blank its stored record.
    if (n == 15) return s_.rural_loaded_ ? s_.SALVE35(s_.catvatual_) : Status::Ok();
    if (n != 4 && n != 5 && n != 7) return Status::Ok();
    DODU_ASSIGN_OR_RETURN(auto records, store::NumberedLiveRecords(w.table()));
    if (n == 7) {
      for (auto& [recno, r] : records) {
        if (!store::TrimmedOr(r, "CPFALIEN").empty() || Whole(store::NumberOr(r, "TIPO_BEM")) == 4) continue;
        DODU_ASSIGN_OR_RETURN(std::string cpf, r.GetText("CPF"));
        DODU_RETURN_IF_ERROR(r.PutText("CPFALIEN", cpf));
        DODU_RETURN_IF_ERROR(w.table().Write(recno, r));
      }
      return Status::Ok();
    }
    const char* field = n == 4 ? "I7_0" : "I8_0";
    std::vector<int> numbers;
    for (const auto& [recno, r] : records)
      numbers.push_back(static_cast<int>(Whole(store::NumberOr(r, field))));
    Result<std::vector<int>> renumbered = RenumberLines(numbers);
    if (!renumbered.ok()) {
      s_.display_.ErrorBox({core::Cp850("Mais de 9999 linhas em IMP") + Mm(n) + ".",
                            core::Cp850("A declaração não foi salva e continua aberta.")});
      return renumbered.status();
    }
    if (*renumbered == numbers) return Status::Ok();
    // Renumbered all at once: a renumbering cut short and run again from its
    // half would rank the lines differently.
    std::vector<Record> lines;
    for (size_t i = 0; i < records.size(); ++i) {
      Record& r = records[i].second;
      DODU_RETURN_IF_ERROR(r.PutNumber(field, Decimal::FromInt((*renumbered)[i])));
      lines.push_back(std::move(r));
    }
    return internal::RewriteWorkCopy(s_.ctx_, s_.areas_, n, lines);
  }

  // The shared tables a save has, let go when it ends.
  struct Had {
    store::WorkAreas& areas;
    std::vector<store::WorkAreaId> opened;
    WorkArea* locked_register = nullptr;
    ~Had() {
      if (locked_register != nullptr) locked_register->table().UnlockRecord(locked_register->recno());
      for (store::WorkAreaId a : opened) areas.Close(a);
    }
  };

  static store::WorkAreaId AreaOf(int n) {
    return n == 21 ? store::kSaveScratchArea : store::WorkAreaId::OfTable(n);
  }

  static std::vector<std::string> BytesOf(const std::vector<Record>& records) {
    std::vector<std::string> out;
    for (const Record& r : records) out.push_back(r.bytes());
    return out;
  }

  // The live records of work copy `w` as the taxpayer's records of a shared
  // table of `layout`.
  Result<std::vector<std::string>> CopyRecords(
      WorkArea& w, const std::shared_ptr<const store::RecordLayout>& layout) {
    std::vector<std::string> records;
    DODU_ASSIGN_OR_RETURN(auto live, store::NumberedLiveRecords(w.table()));
    for (const auto& [recno, r] : live) {
      Record c = internal::ConvertRecord(r, layout);
      // Every line of the copy belongs to the taxpayer, whatever a screen left in it.
      DODU_RETURN_IF_ERROR(c.PutText("CPF", s_.cpf_));
      records.push_back(c.bytes());
    }
    return records;
  }

  // SALVA_PARC(n), its first half: shared table n had exclusively, the
  // taxpayer's records of it now and the live records of its work copy. A
  // copy that makes the records the table held at the load (or the last save)
  // leaves the table alone: it is not had, and nothing of it is written.
  Status PrepareTable(int n, Had& had, import::DeclarationImage& after,
                      import::DeclarationImage& before) {
    store::OpenerContext& ctx = s_.ctx_;
    WorkArea* w = s_.areas_.Get(store::WorkCopyArea(n));
    if (w == nullptr) return Status::Invalid("the work copy of table " + Mm(n) + " is not open");
    const RecNo at = w->recno();
    DODU_RETURN_IF_ERROR(Prepare(n, *w));
    w = s_.areas_.Get(store::WorkCopyArea(n));  // a renumbering reopens the copy
    auto back = [&] {
      if (at.value != 0) {
        (void)w->GoTo(at);
      } else {
        (void)w->Top();
      }
    };
    if (auto stored = s_.stored_.find(n); stored != s_.stored_.end()) {
      DODU_ASSIGN_OR_RETURN(std::vector<std::string> records,
                            CopyRecords(*w, stored->second.layout));
      if (records == stored->second.records) {
        back();
        return Status::Ok();
      }
    }
    const store::WorkAreaId area = AreaOf(n);
    s_.display_.StatusText("Salvando IMP" + Mm(n));
    DODU_RETURN_IF_ERROR(internal::OpenDeclarationTableWaiting(
        ctx, s_.areas_, n, area, internal::WaitKind::kSave, s_.settings_.save_ask_after_ms));
    had.opened.push_back(area);
    WorkArea& shared = *s_.areas_.Get(area);
    DODU_ASSIGN_OR_RETURN(std::vector<std::string> records,
                          CopyRecords(*w, shared.table().shared_layout()));
    DODU_ASSIGN_OR_RETURN(std::vector<Record> old, internal::TaxpayerRecords(shared, s_.cpf_));
    written_[n] = {shared.table().shared_layout(), records};
    after.tables.push_back({n, false, std::move(records)});
    before.tables.push_back({n, false, BytesOf(old)});
    back();
    return Status::Ok();
  }

  // Step 7: the register record from the variables, its record locked (a new
  // taxpayer's is appended whole by the change).
  Status PrepareRegister(Had& had, import::DeclarationImage& after,
                         import::DeclarationImage& before) {
    store::OpenerContext& ctx = s_.ctx_;
    DODU_RETURN_IF_ERROR(OpenRegister());
    WorkArea& reg = *s_.areas_.Get(store::kRegisterArea);
    DODU_RETURN_IF_ERROR(reg.SetOrder(1));
    DODU_ASSIGN_OR_RETURN(bool found, reg.Seek(s_.cpf_));
    Record r = reg.table().BlankRecord();
    if (found) {
      if (Status st = internal::LockWithRetries(ctx, reg, s_.settings_.lock_attempts); !st.ok()) {
        if (!st.IsCancelled()) s_.display_.ErrorBox(LockRefusedBox());
        return st;
      }
      had.locked_register = &reg;
      DODU_ASSIGN_OR_RETURN(r, reg.Current());  // as it is under the lock
      if (!s_.settings_.mark_open) {
        // Unmarked while open here: another terminal may have opened it since.
        const std::string there = store::TrimmedOr(r, "NUSUAT");
        if (!there.empty() && there != Trimmed(ctx.terminal)) {
          return Status::Locked(s_.cpf_ + ": the declaration was opened on terminal " + there +
                                " meanwhile");
        }
      }
      before.tables.push_back({9, true, {r.bytes()}});
    } else {
      before.tables.push_back({9, true, {}});
    }
    DeclarationVars& v = s_.vars_;
    DODU_RETURN_IF_ERROR(v.Store(DeclarationSource::kRegister, r));
    DODU_RETURN_IF_ERROR(r.PutText("CPF", s_.cpf_));
    DODU_RETURN_IF_ERROR(r.PutNumber("I13_27", v.Number("I13_27") + v.Number("I13_28")));
    DODU_RETURN_IF_ERROR(r.PutNumber("I13_35", v.Number("I13_35") - v.Number("I13_34")));
    after.tables.push_back({9, true, {r.bytes()}});
    return Status::Ok();
  }

  // An interrupted change of this taxpayer (a save or an import cut short) is
  // completed before its tables are had: a new log cannot be written over it.
  Status CompleteInterrupted() {
    store::WorkAreas own;
    Result<bool> done = import::RecoverInterruptedImport(s_.ctx_, own, s_.cpf_);
    own.CloseAll();
    return done.status();
  }

  // Only the tables whose records differ go into the change: a table the save
  // would leave byte for byte as it is costs neither a write nor a sync, so a
  // declaration saved unchanged leaves every file of the data folder alone.
  // The images hold the same tables in the same order.
  static void KeepChangedOnly(import::DeclarationImage& after, import::DeclarationImage& before) {
    std::vector<import::JournalTable> changed_after, changed_before;
    for (size_t i = 0; i < after.tables.size(); ++i) {
      if (after.tables[i].records == before.tables[i].records) continue;
      changed_after.push_back(std::move(after.tables[i]));
      changed_before.push_back(std::move(before.tables[i]));
    }
    after.tables = std::move(changed_after);
    before.tables = std::move(changed_before);
  }

  // The whole save as one change: every table prepared and had, then written.
  Status WriteAll(const std::vector<int>& todo) {
    store::WorkAreas& areas = s_.areas_;
    Had had{areas, {}, nullptr};
    import::DeclarationImage after{s_.cpf_, {}}, before{s_.cpf_, {}};
    for (int n : todo) {
      DODU_RETURN_IF_ERROR(PrepareTable(n, had, after, before));
      s_.display_.ProgressAdd(1);
    }
    DODU_RETURN_IF_ERROR(PrepareRegister(had, after, before));
    s_.display_.StatusText("Salvando IMP09");
    KeepChangedOnly(after, before);
    // What the tables had hold once the change is written (or when there is
    // none); a change that failed may have left anything.
    auto settle = [&](const Status& st) {
      if (!st.ok()) {
        s_.stored_.clear();
        return st;
      }
      for (auto& [n, image] : written_) s_.stored_[n] = std::move(image);
      return st;
    };
    if (after.tables.empty()) {
      // Nothing differs from what the tables hold: no log, no write, no sync.
      s_.display_.ProgressAdd(static_cast<int>(todo.size()));
      s_.display_.StatusText("");
      return settle(Status::Ok());
    }
    import::LoggedChange change;
    change.after = {std::move(after)};
    change.before = {std::move(before)};
    change.area_of = [&areas](int n) {
      return areas.Get(n == 9 ? store::kRegisterArea : AreaOf(n));
    };
    Status st = import::WriteLoggedChange(s_.ctx_, change);
    s_.display_.ProgressAdd(static_cast<int>(todo.size()));
    s_.display_.StatusText("");
    return settle(st);
  }

  Status Steps(SaveReport& report) {
    DeclarationSession& s = s_;
    s.display_.ProgressReset();
    DODU_RETURN_IF_ERROR(s.VETAMHO().status());
    DODU_RETURN_IF_ERROR(s.hooks_.BALANCO(s));
    if (final_) {
      s.display_.FrameText("Salvando Dados..");
    } else {
      s.display_.SavingWindow(true);
      s.display_open_ = true;
    }
    DODU_RETURN_IF_ERROR(Summaries());
    DODU_RETURN_IF_ERROR(s.hooks_.CALC(s, 7, 0));
    QuotaSummary();
    DODU_RETURN_IF_ERROR(CompleteInterrupted());

    // The variables of the register: the working time so far, and the mark
    // of this terminal, which a final save clears with everything else.
    DeclarationVars& v = s.vars_;
    store::OpenerContext& ctx = s.ctx_;
    const int64_t start = s.ini_decla_;
    const int64_t temgast = s.VETEMPO();
    const int64_t end = s.fim_decla_;
    const Decimal old_tem_uso = v.Number("TEM_USO");
    const std::string old_nusuat = v.Text("NUSUAT");
    v.SetNumber("TEM_USO", Decimal::FromInt(temgast));
    VE_LIM_NEG(v);
    v.SetText("NUSUAT", final_ ? std::string("  ") : ctx.terminal);
    auto revert = [&] {
      v.SetNumber("TEM_USO", old_tem_uso);
      v.SetText("NUSUAT", old_nusuat);
    };
    if (Status st = WriteDeclarationCopy(); !st.ok()) {
      revert();
      return st;
    }
    const std::vector<int> todo = report.not_saved;
    if (Status st = WriteAll(todo); !st.ok()) {
      revert();
      return st;
    }
    report.register_saved = true;
    report.saved = todo;
    report.not_saved.clear();
    s.ini_decla_ = ctx.env.clock().SecondsSinceMidnight();
    if (!final_) return Status::Ok();
    if (s.settings_.usage_log) {
      // The declaration is saved whatever becomes of its working period.
      if (Status st =
              AppendUsageLog(core::SegHora(start), core::SegHora(end), ElapsedSeconds(start, end));
          !st.ok()) {
        s.display_.ErrorBox({core::Cp850("A declaração foi gravada; o registro do tempo de uso não:"),
                             st.message()});
      }
    }
    const int64_t status = Whole(s.vars_.Number("ESTATUS"));
    if (s.settings_.opttran == 1 || (s.settings_.opttran == 2 && status == s.settings_.soeste)) {
      s.display_.InfoText("Transferindo os dados para o programa da Receita....");
      report.hand_over = s.hooks_.HandOver(s);
      s.display_.InfoText("");
    }
    return Status::Ok();
  }

  DeclarationSession& s_;
  bool final_;
  // The tables had by this save, as it leaves them once written.
  std::map<int, DeclarationSession::StoredImage> written_;
};

SaveReport DeclarationSession::SaveAll(SaveMode mode) {
  return DeclarationSaver(*this, mode).Run();
}

Status DeclarationSession::Discard() {
  if (!open_) return Status::Ok();
  Status st = Status::Ok();
  // During the hand-over of every declaration the register is walked by the
  // caller and no declaration was marked.
  if (menu_option_ != 63) {
    st = internal::OpenRegister(ctx_, areas_);
    WorkArea* reg = areas_.Get(store::kRegisterArea);
    if (st.ok() && reg != nullptr) {
      // Only a record the seek found (a new taxpayer never saved has none), and
      // only while it names this terminal: another station may have the
      // declaration open now.
      Result<bool> found = reg->Seek(cpf_);
      st = found.status();
      if (st.ok() && *found) {
        Result<Record> r = reg->Current();
        st = r.status();
        if (st.ok() && Trimmed(*r->GetText("NUSUAT")) == Trimmed(ctx_.terminal)) {
          st = internal::LockWithRetries(ctx_, *reg, settings_.lock_attempts);
          if (st.ok()) {
            r = reg->Current();  // as it is under the lock
            st = r.status();
            if (st.ok()) st = r->PutText("NUSUAT", "  ");
            if (st.ok()) st = reg->WriteCurrent(*r);
            reg->table().UnlockRecord(reg->recno());
          }
        }
      }
    }
    areas_.Close(store::kRegisterArea);
  }
  store::FECHA_PROV(areas_);
  open_ = false;
  return st;
}

}  // namespace dodu::declaration
