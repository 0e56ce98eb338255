#include "entry/lookup.h"

#include <cstdio>
#include <map>

#include "core/codepage.h"
#include "core/decimal.h"
#include "declaration/status_texts.h"
#include "entry/internal/shared.h"
#include "entry/lookup_list.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::entry {

namespace {

using internal::kCpfPicture;
using internal::kLookupMoneyMask;
using internal::ShownColumn;
// The balance column is wider: the last footer ("simp. " + count + " comp.")
// stands under it and must not be cut.
constexpr char kBalanceMask[] = "@Ez 9,999,999,999.99";

std::string RightAligned(int n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// S/T x 100 as "99.99", rounded to the cent.
std::string Percent(int part, int total) {
  const long long hundredths = (part * 10000LL * 2 + total) / (2LL * total);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%2lld.%02lld", hundredths / 100, hundredths % 100);
  return buf;
}

std::function<std::string(const std::string&)> StatusTexts(EntryContext& ec,
                                                           const RegisterListHooks& hooks) {
  if (hooks.status_text) return hooks.status_text;
  std::function<std::string(int)> of = StatusDescriptions(ec.areas);
  return [of](const std::string& code) { return of(std::atoi(code.c_str())); };
}

std::vector<Column> RegisterColumns(bool short_list,
                                    const std::function<std::string(const std::string&)>& status) {
  Column status_column;
  status_column.heading = core::Cp850(short_list ? "status" : "Descrição");
  status_column.text = [status](const store::Record& r) {
    return status(std::to_string(store::IntOr(r, "ESTATUS")));
  };
  if (short_list) {
    return {ShownColumn("Nome do Contribuinte", "substr(NOMECONTR,1,50)"),
            ShownColumn("CPF", "CPF", kCpfPicture), status_column};
  }
  return {ShownColumn("Nome do Contribuinte", "substr(NOMECONTR,1,21)"),
          ShownColumn("CPF", "CPF", kCpfPicture),
          status_column,
          ShownColumn("AAR", "TEMRURAL"),
          ShownColumn("Sim", "USAPADRAO"),
          ShownColumn("Impo/Rest.", "IMPPGRE", kBalanceMask),
          ShownColumn("Ret", "NRETIF"),
          ShownColumn("Qt", "NRQUOTA"),
          ShownColumn("Quota IR", "DFQUOTA", kLookupMoneyMask),
          ShownColumn("Qt", "NRCLEAO"),
          ShownColumn("Carnê Leao", "DFCLEAO", kLookupMoneyMask),
          ShownColumn("Qt", "NRGCAPIT"),
          ShownColumn("Gan.Capital", "DFGCAPIT", kLookupMoneyMask),
          ShownColumn("Qt", "NRRVARIV"),
          ShownColumn("R.Variável", "DFRVARIV", kLookupMoneyMask),
          ShownColumn("Sobra", "INDGAS", "@Ez 999.99"),
          ShownColumn("Operador", "NOMEAG")};
}

// Where the list starts: the first listed record at or after `key` in the
// area's active order (the status order compares the code as a number).
Result<std::optional<store::RecNo>> StartAt(store::WorkArea& a, const RegisterListRequest& req) {
  auto listed = [&](const store::Record& r) {
    return !req.rural_only || store::TextOr(r, "TEMRURAL") == "S";
  };
  if (req.key.empty()) return std::optional<store::RecNo>();
  if (req.order == RegisterOrder::kStatus) {
    DODU_RETURN_IF_ERROR(a.Top());
  } else {
    std::string key = req.key;
    if (req.order == RegisterOrder::kName) {
      for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
    }
    DODU_ASSIGN_OR_RETURN(bool hit, a.Seek(key, true));
    (void)hit;
  }
  const int want = req.order == RegisterOrder::kStatus ? std::atoi(req.key.c_str()) : 0;
  while (!a.eof()) {
    DODU_ASSIGN_OR_RETURN(store::Record r, a.Current());
    const bool at_key =
        req.order != RegisterOrder::kStatus || store::IntOr(r, "ESTATUS") >= want;
    if (at_key && listed(r)) return std::optional<store::RecNo>(a.recno());
    DODU_RETURN_IF_ERROR(a.Skip(1));
  }
  return std::optional<store::RecNo>();
}

}  // namespace

std::function<std::string(int code)> StatusDescriptions(store::WorkAreas& areas) {
  return declaration::StatusDescriptions(areas);
}

Result<RegisterCounts> CountRegister(store::WorkArea& area) {
  RegisterCounts c;
  DODU_RETURN_IF_ERROR(store::ForEachLive(area.table(), [&](store::RecNo, const store::Record& r) -> Status {
    ++c.total;
    const std::string simple = store::TextOr(r, "USAPADRAO");
    if (simple == "S") ++c.simplified;
    if (simple == "N") ++c.complete;
    if (store::TextOr(r, "TEMRURAL") == "S") ++c.rural;
    return Status::Ok();
  }));
  return c;
}

std::vector<std::string> RegisterFooters(const RegisterCounts& c, int columns) {
  std::vector<std::string> f(std::max(columns, 6));
  f[0] = RightAligned(c.total, 4) + core::Cp850(" Declarações");
  // Nothing to divide by on an empty register: the percentages stay blank.
  f[1] = (c.total > 0 ? Percent(c.simplified, c.total) : std::string(5, ' ')) + "% Simples";
  f[2] = (c.total > 0 ? Percent(c.complete, c.total) : std::string(5, ' ')) + "% Compl";
  f[3] = RightAligned(c.rural, 3);
  f[4] = RightAligned(c.simplified, 3);
  f[5] = "simp. " + RightAligned(c.complete, 3) + " comp.";
  f.resize(columns);
  return f;
}

Result<std::optional<RegisterPick>> RegisterList(EntryContext& ec,
                                                 const RegisterListRequest& request,
                                                 const RegisterListHooks& hooks) {
  if (LookupListOpen(ec)) return std::optional<RegisterPick>();
  store::WorkArea* reg = ec.areas.Get(store::kRegisterArea);
  if (reg == nullptr) return Status::NotFound("the register is not open (area 9)");
  const bool hid = reg->hide_deleted;
  reg->hide_deleted = true;
  DODU_RETURN_IF_ERROR(reg->SetOrder(static_cast<int>(request.order)));
  Result<std::optional<store::RecNo>> start = StartAt(*reg, request);
  reg->hide_deleted = hid;
  if (!start.ok()) return start.status();

  LookupList list;
  list.area = store::kRegisterArea;
  list.rect = request.short_list ? BrowseRect{1, 1, 14, 79} : BrowseRect{3, 1, 16, 78};
  list.columns = RegisterColumns(request.short_list, StatusTexts(ec, hooks));
  list.seek_by_typing = true;
  list.order_keys = true;
  list.start = *start;
  if (request.rural_only) {
    list.filter = [](const store::Record& r) { return store::TextOr(r, "TEMRURAL") == "S"; };
  }
  if (!request.short_list) {
    const int columns = static_cast<int>(list.columns.size());
    list.footers = [columns](store::WorkArea& a) {
      Result<RegisterCounts> c = CountRegister(a);
      return RegisterFooters(c.ok() ? *c : RegisterCounts{}, columns);
    };
  }
  list.key = [&hooks](RecordBrowser& b, screen::Key k) {
    if (k.type != screen::KeyType::kF || (k.code != 6 && k.code != 11)) {
      return KeyOutcome::kNotMine;
    }
    const auto& hook = k.code == 6 ? hooks.details : hooks.warnings;
    if (hook && b.current_recno()) {
      Result<store::Record> r = b.CurrentRecord();
      if (r.ok()) hook(*r);
    }
    return KeyOutcome::kHandled;
  };

  DODU_ASSIGN_OR_RETURN(std::optional<LookupPick> pick, HBROWSE(ec, list));
  // The register is left in name order after the CPF list, in CPF order after
  // the others, on the picked record.
  const store::RecNo at = reg->eof() ? store::RecNo{0} : reg->recno();
  DODU_RETURN_IF_ERROR(reg->SetOrder(request.order == RegisterOrder::kCpf ? 2 : 1));
  if (at.value != 0) DODU_RETURN_IF_ERROR(reg->GoTo(at));
  if (!pick) return std::optional<RegisterPick>();
  RegisterPick out;
  out.cpf = store::TextOr(pick->record, "CPF");
  out.name = store::TextOr(pick->record, "NOMECONTR");
  while (!out.name.empty() && out.name.back() == ' ') out.name.pop_back();
  while (!out.cpf.empty() && out.cpf.back() == ' ') out.cpf.pop_back();
  return std::optional<RegisterPick>(std::move(out));
}

}  // namespace dodu::entry
