/*
 * Keeps the auxiliary lists of banks, payers and payees and the folder list, and registers the
 * main-menu options that work on them. Option 15 browses the folder list and then checks tables
 * for an upgrade; option 39 uses its first sub-choice to pick one of three list browses, a removal
 * of repeated CNPJs, or a copy of CNPJs between the bank and payer lists. Each helper opens the
 * catalogue table it needs through ABERTURA. Afterwards it closes what it opened and reselects the
 * area that was current, so the caller finds its work areas as they were. CNPJs are compared by
 * their digits, and blank or all-zero ones are passed over. Profile 59 is built per option by
 * BuildAuxiliary and goes into one registry together with the engine profiles, and both actions
 * keep that registry alive.
 */
#include "shell/internal/option_lists.h"

#include <memory>
#include <set>

#include "core/codepage.h"
#include "core/id_format.h"
#include "entry/edita.h"
#include "screen/dialog.h"
#include "shell/internal/form_values.h"
#include "shell/internal/screen_helpers.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/upgrade.h"

namespace dodu::shell {

using core::Cp850;

namespace {

// Catalogue table numbers, given to ABERTURA and to WorkAreaId::OfTable to find the area each
// table is opened in.
constexpr int kBanks = 77;
constexpr int kPayers = 74;
constexpr int kPayees = 53;
// The folder list is the one table BrowseTable leaves open after a browse, even when the browse is
// what opened it.
constexpr int kFolderList = 50;

using form_values::Trim;

// The CNPJ passed through TiraPonto: the key used to compare, so that differently punctuated
// spellings of one number count as the same.
std::string Digits(std::string_view s) { return core::TiraPonto(s); }

// Opens catalogue table `number` as asked; kNotFound when the installation
// does not have it (the opener leaves the area empty then).
Result<store::WorkArea*> Open(store::OpenerContext& ctx, store::WorkAreas& areas, int number,
                              bool exclusive) {
  // ABERTURA can succeed without filling the area, so its status alone does not show that the
  // table is there; the area is checked next.
  DODU_RETURN_IF_ERROR(store::ABERTURA(ctx, areas, number, exclusive));
  store::WorkArea* a = areas.Get(store::WorkAreaId::OfTable(number));
  if (a == nullptr) return Status::NotFound("table " + std::to_string(number) + " is missing");
  return a;
}

// Keeps the first live line of each CNPJ in table `number` and deletes every later line with that
// CNPJ, then packs the table. Returns how many lines were deleted; for example, lines with 111,
// 222 and 111 leave the first two and return 1.
Result<int> RemoveRepeated(store::OpenerContext& ctx, store::WorkAreas& areas, int number,
                           const char* field) {
  // Taken before anything is opened, so the caller's selected area can be put back at the end.
  const store::WorkAreaId before = areas.current();
  // Read before the exclusive open, because the exclusive open replaces any shared one; the flag
  // decides whether a shared open is restored afterwards.
  const bool was_open = areas.Get(store::WorkAreaId::OfTable(number)) != nullptr;
  DODU_ASSIGN_OR_RETURN(store::WorkArea * a, Open(ctx, areas, number, true));
  store::Table& t = a->table();
  std::set<std::string> seen;
  int removed = 0;
  // The walk and the pack run inside a lambda so that the close, the reopen and the reselect below
  // happen even when one of them fails; their status is returned only after that, at the
  // DODU_RETURN_IF_ERROR further down.
  Status st = [&]() -> Status {
    DODU_RETURN_IF_ERROR(
        store::ForEachLive(t, [&](store::RecNo at, const store::Record& r) -> Status {
          const std::string cnpj = store::StrippedOr(r, field);
          // Lines without a CNPJ are not repetitions of one another.
          if (BlankCnpj(cnpj)) return Status::Ok();
          // insert answers false when the CNPJ was already seen on an earlier live line, and only
          // then is the line deleted.
          if (seen.insert(cnpj).second) return Status::Ok();
          DODU_RETURN_IF_ERROR(t.SetDeleted(at, true));
          ++removed;
          return Status::Ok();
        }));
    // Pack runs only when the walk succeeded, and it is what physically drops the lines marked as
    // deleted.
    return t.Pack();
  }();
  // The exclusive handle is closed whether or not the table was open before this call.
  areas.Close(store::WorkAreaId::OfTable(number));
  // Shared again for whoever had it open.
  if (was_open) (void)store::ABERTURA(ctx, areas, number);
  areas.Select(before);
  DODU_RETURN_IF_ERROR(st);
  return removed;
}

// The set of trimmed values of `field` in the live lines of `area`.
Result<std::set<std::string>> ValuesOf(store::WorkArea& area, const char* field, bool digits_only) {
  std::set<std::string> out;
  DODU_RETURN_IF_ERROR(
      store::ForEachLive(area.table(), [&](store::RecNo, const store::Record& r) -> Status {
        const std::string v = store::StrippedOr(r, field);
        // Blank values go into the set as well, so the set holds every value present, including
        // "".
        out.insert(digits_only ? Digits(v) : v);
        return Status::Ok();
      }));
  return out;
}

// Declared ahead so CopyCnpjs can call it; it appends to `target` the lines of `source` that
// `convert` accepts and returns how many it added.
Result<int> CopyLines(store::WorkArea& source, store::WorkArea& target, const char* from_field,
                      const char* to_field,
                      const std::function<std::string(const std::string&)>& convert,
                      size_t name_width);

// Copies from `from` (its CNPJ in `from_field`) to `to` the lines `convert`
// accepts (it answers the CNPJ as the target keeps it, "" to pass over).
Result<int> CopyCnpjs(store::OpenerContext& ctx, store::WorkAreas& areas, int from, int to,
                      const char* from_field, const char* to_field,
                      const std::function<std::string(const std::string&)>& convert,
                      size_t name_width) {
  const store::WorkAreaId before = areas.current();
  // Both flags are read before opening, so that only tables this call opened get closed below;
  // tables the caller had open stay open.
  const bool from_open = areas.Get(store::WorkAreaId::OfTable(from)) != nullptr;
  const bool to_open = areas.Get(store::WorkAreaId::OfTable(to)) != nullptr;
  // The opens and the copy run inside a lambda, so the closes and the reselect below happen on
  // failure too.
  Result<int> added = [&]() -> Result<int> {
    // Both tables are opened shared (the false argument), unlike the exclusive open that removal
    // needs.
    DODU_ASSIGN_OR_RETURN(store::WorkArea * source, Open(ctx, areas, from, false));
    DODU_ASSIGN_OR_RETURN(store::WorkArea * target, Open(ctx, areas, to, false));
    return CopyLines(*source, *target, from_field, to_field, convert, name_width);
  }();
  if (!from_open) areas.Close(store::WorkAreaId::OfTable(from));
  if (!to_open) areas.Close(store::WorkAreaId::OfTable(to));
  areas.Select(before);
  return added;
}

Result<int> CopyLines(store::WorkArea& source, store::WorkArea& target, const char* from_field,
                      const char* to_field,
                      const std::function<std::string(const std::string&)>& convert,
                      size_t name_width) {
  // Compared by digits: "12.345.678/0001-95" and "12345678000195" are one CNPJ.
  DODU_ASSIGN_OR_RETURN(std::set<std::string> present, ValuesOf(target, to_field, true));
  int added = 0;
  DODU_RETURN_IF_ERROR(
      store::ForEachLive(source.table(), [&](store::RecNo, const store::Record& r) -> Status {
        // convert returns the CNPJ in the form the target keeps, or "" to reject the line.
        const std::string cnpj = convert(store::StrippedOr(r, from_field));
        // Lines are passed over when convert rejected them, when the CNPJ is blank or all zeros,
        // or when its digits are already in the target.
        if (cnpj.empty() || BlankCnpj(cnpj) || present.count(Digits(cnpj)) != 0)
          return Status::Ok();
        store::Record line = target.table().BlankRecord();
        DODU_RETURN_IF_ERROR(line.PutText(to_field, cnpj));
        DODU_RETURN_IF_ERROR(
            line.PutText("NOME", store::StrippedOr(r, "NOME").substr(0, name_width)));
        DODU_ASSIGN_OR_RETURN(store::RecNo n, target.table().Append(line));
        // The record that Append leaves locked is released at once.
        target.table().UnlockRecord(n);
        // The new CNPJ joins the set, so a later source line with the same digits is not added a
        // second time.
        present.insert(Digits(cnpj));
        ++added;
        return Status::Ok();
      }));
  return added;
}

using screen_helpers::Count3;

// The field name fills both of the column's name members, the heading is converted to code page
// 850, and the remaining members stay empty or false.
entry::Column Col(const char* field, const char* mask, std::string_view heading) {
  return {field, field, mask, Cp850(heading), "", false};
}

// Profile 59 has the same number, rectangle, frame and footing for all three lists; the option
// chooses the area, the title and the columns. Any option other than 1, 5 or 7 is answered
// NotFound.
Result<entry::Profile> BuildAuxiliary(entry::EntryContext&, int option) {
  entry::Profile p;
  p.number = 59;
  p.rect = {3, 2, 20, 77};
  p.frame = 1;
  p.footing_separator = true;
  switch (option) {
    case 1:
      p.area = store::kBanksArea;
      p.title = "AuxBanco";
      p.columns = {Col("NOME", "", "Banco / Empresa"), Col("CNPJ", "", "CNPJ"),
                   Col("AGENCBAN", "", "Agência"), Col("CONTABAN", "", "Conta"),
                   Col("DVBAN", "", "DV")};
      break;
    case 5:
      p.area = store::kPayersArea;
      p.title = "AuxFon";
      p.columns = {Col("NOME", "@S40", "Fonte Pagadora"), Col("CGCCPF", "", "CPF/CNPJ")};
      break;
    case 7:
      p.area = store::kPayeesArea;
      p.title = "AuxPag";
      p.columns = {Col("NOME", "@S40", "Descrição"), Col("CGCCPF", "", "CPF/CNPJ"),
                   Col("CODIGO", "@z 99", "Cod.")};
      break;
    default:
      return Status::NotFound("profile 59 has no option " + std::to_string(option));
  }
  return p;
}

// The dispatcher's yes/no box; Esc counts as no.
bool Confirmed(ActionContext& c, const std::vector<std::string>& utf8, const std::string& title) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8) lines.push_back(Cp850(l));
  // Each question line and the title are converted from UTF-8 to code page 850 before display.
  return c.prompts.YesNo(lines, Cp850(title)).value_or(false);
}

void InfoLine(ActionContext& c, const std::string& cp850) {
  // The line is shown as given, so the caller must pass it already in code page 850.
  c.sink.Box(static_cast<int>(platform::BoxStyle::kInfo), {cp850}, "");
}

void ShowFailure(ActionContext& c, const Status& st) {
  // The status message is shown without any code-page conversion.
  c.sink.Box(static_cast<int>(platform::BoxStyle::kError), {st.message()}, "");
}

// Runs `profile` of the registry over its area, opened shared for the run
// when nobody had it open.
bool BrowseTable(MaintenanceContext& m, const entry::ProfileRegistry& registry, int profile,
                 int option, int table) {
  // Each browse gets a fresh EntryState, so nothing carries over between browses.
  entry::EntryState state;
  entry::EntryContext ec{m.tk, m.ctx, m.areas, state};
  const store::WorkAreaId before = m.areas.current();
  // `opened` means this call opens the table and is therefore also the one that closes it.
  const bool opened = m.areas.Get(store::WorkAreaId::OfTable(table)) == nullptr;
  if (opened) {
    Status st = store::ABERTURA(m.ctx, m.areas, table);
    // As in Open, a successful ABERTURA is not enough: the area must also exist before EDITA may
    // run.
    if (!st.ok() || m.areas.Get(store::WorkAreaId::OfTable(table)) == nullptr) {
      m.areas.Select(before);
      return false;
    }
  }
  Result<screen::Key> k = entry::EDITA(ec, registry, profile, option);
  // The folder list is never closed here, even when this call opened it.
  if (opened && table != kFolderList) m.areas.Close(store::WorkAreaId::OfTable(table));
  m.areas.Select(before);
  // True when EDITA returned a key; which key it was is not used.
  return k.ok();
}

}  // namespace

// True when the value has no digits at all or only zeros, so both "" and "00000000000000" count as
// blank.
bool BlankCnpj(std::string_view cnpj) {
  const std::string d = Digits(cnpj);
  return d.find_first_not_of('0') == std::string::npos;
}

Result<int> RemoveRepeatedBankCnpjs(store::OpenerContext& ctx, store::WorkAreas& areas) {
  return RemoveRepeated(ctx, areas, kBanks, "CNPJ");
}

Result<int> RemoveRepeatedPayerCnpjs(store::OpenerContext& ctx, store::WorkAreas& areas) {
  return RemoveRepeated(ctx, areas, kPayers, "CGCCPF");
}

// Only payer values with 14 digits are copied, kept exactly as the payer list writes them; names
// are cut to 30 characters.
Result<int> CopyPayerCnpjsToBanks(store::OpenerContext& ctx, store::WorkAreas& areas) {
  return CopyCnpjs(
      ctx, areas, kPayers, kBanks, "CGCCPF", "CNPJ",
      [](const std::string& v) { return Digits(v).size() == 14 ? v : std::string(); }, 30);
}

// A bank CNPJ is punctuated by PoePonto and accepted only when the trimmed result has 18
// characters, the length of a form such as 12.345.678/0001-95; names are cut to 50 characters.
Result<int> CopyBankCnpjsToPayers(store::OpenerContext& ctx, store::WorkAreas& areas) {
  return CopyCnpjs(
      ctx, areas, kBanks, kPayers, "CNPJ", "CGCCPF",
      [](const std::string& v) {
        const std::string p = Trim(core::PoePonto(v));
        return p.size() == 18 ? p : std::string();
      },
      50);
}

void RegisterAuxiliaryProfiles(entry::ProfileRegistry& registry) {
  registry.Register(59, BuildAuxiliary);
}

void RegisterListOptions(ActionRegistry& registry, MaintenanceContext& m) {
  // Shared ownership lets both registered lambdas keep this profile registry alive after
  // RegisterListOptions returns.
  auto profiles = std::make_shared<entry::ProfileRegistry>();
  entry::RegisterEngineProfiles(*profiles);
  RegisterAuxiliaryProfiles(*profiles);

  registry.Register(15, [&m, profiles](ActionContext&) {
    // The folder list is opened only when it is not already open, and the option fails if that
    // open fails.
    if (m.areas.Get(store::kFolderListArea) == nullptr &&
        !store::ABERTURA(m.ctx, m.areas, kFolderList).ok()) {
      return false;
    }
    {
      // The "Pastas" dialog surrounds the browse and is closed after it; a null dialog is
      // tolerated.
      screen::LDialog* d = m.tk.LDLGSHOW(4, 9, 20, 70, "Pastas");
      (void)BrowseTable(m, *profiles, 40, 0, kFolderList);
      if (d != nullptr) d->close();
    }
    // A folder added to the list may hold older tables.
    for (int n = 1; n <= 20; ++n) {
      if (store::VER_ATUAZ(m.ctx, n)) break;
    }
    return true;
  });

  registry.Register(39, [&m, profiles](ActionContext& c) {
    // Sub-choices 1, 5 and 7 browse the banks, payers and payees; 2 and 6 remove repeated CNPJs
    // from banks and payers; 3 copies payer CNPJs to banks and 4 copies bank CNPJs to payers. Any
    // other value does nothing and returns false.
    const int sub = c.sub1;
    switch (sub) {
      case 1:
        return BrowseTable(m, *profiles, 59, 1, kBanks);
      case 5:
        return BrowseTable(m, *profiles, 59, 5, kPayers);
      case 7:
        return BrowseTable(m, *profiles, 59, 7, kPayees);
      case 2:
      case 6: {
        if (!Confirmed(c, {"Confirma a Exclusão dos CNPJs Repetidos"},
                       "Retira repetição de CNPJ")) {
          return false;
        }
        Result<int> n = sub == 2 ? RemoveRepeatedBankCnpjs(m.ctx, m.areas)
                                 : RemoveRepeatedPayerCnpjs(m.ctx, m.areas);
        if (!n.ok()) {
          ShowFailure(c, n.status());
          return false;
        }
        // Count3 formats the number of deleted lines; the text is plain ASCII, so it is passed
        // without conversion.
        InfoLine(c, "Excluidos " + Count3(*n) + " CNPJs");
        return true;
      }
      case 3:
      case 4: {
        const bool to_banks = sub == 3;
        const std::vector<std::string> q =
            to_banks ? std::vector<std::string>{"Confirma a Inclusão dos CNPJs Do AUXfon",
                                                "Para a lista dos CNPJ dos Bancos?"}
                     : std::vector<std::string>{"Confirma Inclusão dos CNPJ dos Bancos no",
                                                "Arquivo auxiliar dos Rendimentos?"};
        if (!Confirmed(c, q, "Inclui CNPJ")) return false;
        Result<int> n = to_banks ? CopyPayerCnpjsToBanks(m.ctx, m.areas)
                                 : CopyBankCnpjsToPayers(m.ctx, m.areas);
        if (!n.ok()) {
          ShowFailure(c, n.status());
          return false;
        }
        InfoLine(c, "Incluidos " + Count3(*n) + " CNPJs");
        return true;
      }
      default:
        return false;
    }
  });
}

}  // namespace dodu::shell
