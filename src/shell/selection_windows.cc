/*
 * Builds the taxpayer detail and warnings views of the selection screen. DIZANOS derives age text
 * and a near-birthday notice, and DetailLines formats a register record into lines of at most 78
 * characters. MOS_DETAL seeks a CPF in the register area, shows those lines until a key is
 * pressed, and puts the area's order and position back. ShowTaxpayerWarnings copies one CPF's
 * warning records into an emptied work copy and browses it, closing both warning areas and
 * reselecting the register area on each exit after the copy opens. VE_STAT finds a status
 * description by code and, depending on the mode, offers the status list and selects a work area.
 */
#include "shell/internal/selection_windows.h"

#include <cstdio>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/picture.h"
#include "entry/edita.h"
#include "screen/dialog.h"
#include "screen/message_box.h"
#include "shell/internal/form_values.h"
#include "store/opener.h"
#include "store/record_values.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;

// Right-aligns n in width columns, e.g. Right(7, 3) is "  7". Wider numbers are not cut.
std::string Right(int n, int width) {
  char b[16];
  std::snprintf(b, sizeof b, "%*d", width, n);
  return b;
}

using form_values::Padded;

// The weekday endings of "Aniversário n" + ..., Sunday first.
const char* const kWeekdays[7] = {"o Domingo", "a Segunda", "a Terça  ", "a Quarta ",
                                  "a Quinta ", "a Sexta  ", "o Sábado "};

}  // namespace

// Age is counted at the end of base_year, not at today. For example, birth 10 May 1980 with
// base_year 2020 gives years " 40" and months " 7" (12 − 5). A blank birth date, or one after 31
// December of base_year, keeps the blanks. A notice is set only when today is in the birth month
// and the birthday is 0 to 5 days ahead.
AgeText DIZANOS(const core::Date& birth, int base_year, const core::Date& today) {
  AgeText out{"   ", "  ", ""};
  const core::Date last = *core::Date::FromYmd(base_year, 12, 31);
  if (birth.IsBlank() || birth > last) return out;
  out.years = Right(base_year - birth.year(), 3);
  out.months = Right(12 - birth.month(), 2);
  if (today.IsBlank() || birth.month() != today.month()) return out;
  int day = birth.day();
  // 29 February in a year without it is kept on the 28th.
  day = std::min(day, core::Date::DaysInMonth(today.year(), birth.month()));
  const core::Date birthday = *core::Date::FromYmd(today.year(), birth.month(), day);
  // Values below 0 or above 5 leave the notice empty.
  const int64_t ahead = birthday.DaysSince(today);
  if (ahead == 0) {
    out.notice = Cp850("Faz Aniversário Hoje  ");
  } else if (ahead == 1) {
    out.notice = Cp850("Faz Aniversário Amanha");
  } else if (ahead >= 2 && ahead <= 5) {
    // The weekday index picks from kWeekdays, which starts on Sunday. The padded endings keep
    // every notice the same width.
    out.notice = Cp850(std::string("Aniversário n") + kWeekdays[birthday.Weekday()]);
  }
  return out;
}

// A field that cannot be read shows as blanks of its declared length, or as nothing if the layout
// lacks it. This keeps later columns in place.
std::vector<std::string> DetailLines(const store::Record& reg, const AgeText& age) {
  auto f = [&](const char* field) {
    Result<std::string> t = reg.GetText(field);
    if (t.ok()) return *t;
    const store::FieldSlot* slot = reg.layout().Find(field);
    return std::string(slot != nullptr ? slot->spec.length : 0, ' ');
  };
  auto pic = [&](const char* field, const char* picture) {
    return core::Transform(f(field), picture);
  };
  std::string birth;
  // A missing or unreadable date leaves birth empty, which Padded turns into 10 blanks.
  if (Result<core::Date> d = reg.GetDate("NASCIMENTO"); d.ok()) birth = d->ToDmy();
  std::vector<std::string> l;
  l.push_back("CPF " + pic("CPF", "@r 999.999.999-99") + " DIRPF Senha " + f("SENACESSO") +
              Cp850(" Código ") + f("CODACESSO") + " Tem Rural " + f("TEMRURAL"));
  l.push_back("Nome" + f("NOMECONTR") + "Idade" + age.years + " anos" + age.months + " meses");
  // The voter card and the account as typed: the masks put a "-" among
  // blanks when they were shorter than the mask.
  auto typed = [&](const char* field) {
    std::string s = f(field);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  l.push_back("Nascimento " + Padded(birth, 10) + " Tit.Eleitor " + typed("TITULO") +
              " CPF do conjuge " + pic("CPFCONJU", "@r 999.999.999-99"));
  l.push_back("Brasil " + f("EBRASIL") + " Exterior " + f("EXTERIOR") + " Retificadora? " +
              f("RETIFICA") + Cp850(" Número do Recibo Anterior ") +
              pic("NRORECIBO", "@r 999999999999"));
  l.push_back(Cp850("Último recibo de 2020 ") + pic("RECIBOATU", "@r 999999999999") +
              Cp850("  Último recibo em 2019 ") + pic("RECIBOANT", "@r 999999999999"));
  l.push_back(Cp850("No caso de Devolução  Banco ") + pic("BANCO", "@r ###") + Cp850(" Agência ") +
              typed("AGENCIA") + " Conta " + typed("CONTACO"));
  l.push_back("Tipo " + f("TIPOEND") + " Logradouro " + f("ENDERECO") + " Novo End. " +
              f("NOVOEND"));
  l.push_back(Cp850("Número ") + f("NUMERO") + " Complemento " + f("COMPLEM") + " Bairro " +
              f("BAIRRO"));
  l.push_back("CEP " + pic("CEP", "@r 99999-999") + " UF " + f("UF") + Cp850(" Município ") +
              f("MUNICIPIO") + Cp850(" Código ") + f("CODMUNI"));
  l.push_back(Cp850("País ") + f("CODPAIS") + " Embaixada " + f("CODEMB") + " Telefone " +
              core::FormatPhone(f("TELEFO"), f("DDDTEL")) + " FAX " +
              core::FormatPhone(f("NROFAX"), f("DDDFAX")));
  l.push_back(Cp850("Correio Eletrônico (Email) ") + f("EMAIL"));
  // The notice is always the last line, which MOS_DETAL writes in the attention colour.
  l.push_back(age.notice);
  for (std::string& s : l) {
    // Cut to 78 to fit columns 1–78 inside the dialog.
    if (s.size() > 78) s.resize(78);
  }
  return l;
}

// Seeks cpf under order 1, reads the record, then restores the earlier order and, unless the area
// was at end of file, the earlier record. A missing register area or no match returns Ok and shows
// nothing.
Status MOS_DETAL(SelectionContext& s, const std::string& cpf) {
  store::WorkArea* reg = s.areas.Get(store::kRegisterArea);
  if (reg == nullptr) return Status::Ok();
  const int order = reg->active_order();
  const store::RecNo was = reg->recno();
  const bool was_eof = reg->eof();
  auto restore = [&] {
    (void)reg->SetOrder(order);
    if (!was_eof) (void)reg->GoTo(was);
  };
  DODU_RETURN_IF_ERROR(reg->SetOrder(1));
  Result<bool> found = reg->Seek(cpf);
  if (!found.ok() || !*found) {
    restore();
    return found.ok() ? Status::Ok() : found.status();
  }
  Result<store::Record> r = reg->Current();
  // Restored before the read's status is checked, so a failed read still leaves the caller's
  // position intact.
  restore();
  DODU_RETURN_IF_ERROR(r.status());
  core::Date birth;
  if (Result<core::Date> d = r->GetDate("NASCIMENTO"); d.ok()) birth = *d;
  const platform::CivilTime now = s.tk.clock().Now();
  // An impossible clock date becomes a blank date, and DIZANOS then sets no notice.
  const core::Date today = core::Date::FromYmd(now.year, now.month, now.day).value_or(core::Date());
  const AgeText age = DIZANOS(birth, s.base_year, today);
  const std::vector<std::string> lines = DetailLines(*r, age);

  screen::Toolkit& tk = s.tk;
  screen::LDialog* d = tk.LDLGSHOW(5, 0, 18, 79, kDetailsTitle);
  const screen::Attr normal = screen::ColourOr(tk.colours().COR_SAY, 0x70);
  tk.Fill(6, 1, 17, 78, ' ', normal);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Only the final line, the birthday notice, takes the attention colour.
    const bool notice = i + 1 == lines.size();
    tk.Write(6 + static_cast<int>(i), 1, lines[i],
             notice ? screen::ColourOr(tk.colours().CORATEN, 0xC4) : normal);
  }
  // If WaitKey throws, the dialog is still closed and the exception passed on.
  try {
    (void)tk.WaitKey();
  } catch (...) {
    if (d != nullptr) d->close();
    throw;
  }
  if (d != nullptr) d->close();
  return Status::Ok();
}

// At end of file, or with no register area, blank cpf and name are passed on. ShowTaxpayerWarnings
// then copies nothing and reports no warnings.
Status MOS_PEND(SelectionContext& s) {
  store::WorkArea* reg = s.areas.Get(store::kRegisterArea);
  std::string cpf, name;
  if (reg != nullptr && !reg->eof()) {
    if (Result<store::Record> r = reg->Current(); r.ok()) {
      cpf = store::TextOr(*r, "CPF");
      name = store::TrimmedOr(*r, "NOMECONTR");
    }
  }
  return ShowTaxpayerWarnings(s, cpf, name);
}

// Steps run in a fixed order: open the work copy, empty it, open the warnings table, copy this
// CPF's records, then browse the copy. If the work copy cannot be opened, Ok is returned with
// nothing shown. Every later exit calls close_all.
Status ShowTaxpayerWarnings(SelectionContext& s, const std::string& cpf, const std::string& name) {
  if (!store::OpenWorkCopy(s.ctx, s.areas, store::kWarningsArea.number(), true).ok())
    return Status::Ok();
  store::WorkArea* copy = s.areas.Get(store::kWarningsCopyArea);
  auto close_all = [&] {
    s.areas.Close(store::kWarningsCopyArea);
    s.areas.Close(store::kWarningsArea);
    s.areas.Select(store::kRegisterArea);
  };
  // Emptying first removes records left from an earlier taxpayer.
  Status st = copy->table().Zap();
  if (!st.ok()) {
    close_all();
    return st;
  }
  // A warnings table that will not open is reported as busy in a box, and the status is not
  // returned.
  if (!store::ABERTURA(s.ctx, s.areas, store::kWarningsArea.number()).ok() ||
      s.areas.Get(store::kWarningsArea) == nullptr) {
    close_all();
    (void)screen::AVISOSN(s.tk, std::vector<std::string>{Cp850(kWarningsBusy)}, 8);
    return Status::Ok();
  }
  store::WorkArea& warnings = *s.areas.Get(store::kWarningsArea);
  int copied = 0;
  st = [&]() -> Status {
    // A blank CPF copies nothing and leads to the no-warnings box.
    if (cpf.find_first_not_of(' ') == std::string::npos) return Status::Ok();
    DODU_RETURN_IF_ERROR(warnings.SetOrder(1));
    DODU_ASSIGN_OR_RETURN(bool found, warnings.Seek(cpf));
    if (!found) return Status::Ok();
    // After Seek under order 1, the loop stops at the first record with another CPF. Deleted
    // records are stepped over without being copied.
    while (!warnings.eof()) {
      DODU_ASSIGN_OR_RETURN(store::Record r, warnings.Current());
      if (store::TextOr(r, "CPF") != cpf) break;
      if (!r.deleted()) {
        // The raw bytes are reused under the copy's layout, which relies on both tables sharing
        // one record layout.
        store::Record row(copy->table().shared_layout(), r.bytes());
        DODU_ASSIGN_OR_RETURN(store::RecNo n, copy->table().Append(row));
        // Each appended record is unlocked at once, so the copy holds no locks during the browse.
        copy->table().UnlockRecord(n);
        ++copied;
      }
      DODU_RETURN_IF_ERROR(warnings.Skip());
    }
    return Status::Ok();
  }();
  if (!st.ok()) {
    close_all();
    return st;
  }
  if (copied == 0) {
    close_all();
    (void)screen::AVISOSN(s.tk, std::vector<std::string>{Cp850(kNoWarnings1), Cp850(kNoWarnings2)},
                          0);
    return Status::Ok();
  }
  entry::EntryContext ec{s.tk, s.ctx, s.areas, s.entry_state};
  Result<entry::Profile> p = s.profiles.Build(ec, 11, 1);
  if (!p.ok()) {
    close_all();
    return p.status();
  }
  // The title is the warnings heading, followed by the formatted CPF and the name.
  p->title = Cp850(kWarningsTitle) + core::Transform(cpf, "@R 999.999.999-99") + " " + name;
  (void)copy->SetOrder(1);
  (void)copy->Top();
  Result<screen::Key> k = screen::Key();
  // If MOSTRA throws, both areas are still closed before the exception passes on.
  try {
    k = entry::MOSTRA(ec, *p, p->rect, 1, store::kWarningsCopyArea);
  } catch (...) {
    close_all();
    throw;
  }
  close_all();
  return k.status();
}

// The description starts as 13 blanks. A status table that is not found is treated as absent, not
// as an error. describe scans from the top instead of seeking. Modes 1 and 5 offer the list for an
// unknown code and reselect the earlier area. Modes 1 and 2 write the description at row 2, column
// 14. Modes 2, 3 and 4 select fixed areas, and any other mode reselects the earlier area.
Result<StatusAnswer> VE_STAT(SelectionContext& s, int code, int mode) {
  StatusAnswer a;
  a.code = code;
  a.description = std::string(13, ' ');
  const store::WorkAreaId selected = s.areas.current();
  if (s.areas.Get(store::kStatusArea) == nullptr) {
    Status opened = store::ABERTURA(s.ctx, s.areas, store::kStatusArea.number());
    if (!opened.ok() && !opened.IsNotFound()) return opened;
  }
  auto describe = [&](int wanted) -> Result<bool> {
    store::WorkArea* t = s.areas.Get(store::kStatusArea);
    if (t == nullptr) return false;
    for (Status st = t->Top(); !t->eof(); st = t->Skip()) {
      DODU_RETURN_IF_ERROR(st);
      DODU_ASSIGN_OR_RETURN(store::Record r, t->Current());
      Result<core::Decimal> c = r.GetNumber("COD");
      if (c.ok() && c->ToScaled(0) == wanted) {
        a.description = Padded(store::TextOr(r, "DESCRICAO"), 13);
        return true;
      }
    }
    return false;
  };
  DODU_ASSIGN_OR_RETURN(a.found, describe(code));
  screen::Toolkit& tk = s.tk;
  const screen::Attr attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  switch (mode) {
    case 1:
    case 5:
      if (!a.found && s.hooks.status_list) {
        if (std::optional<int> picked = s.hooks.status_list()) {
          a.code = *picked;
          // Describing the picked code replaces the blanks. If it is not found, the 13 blanks
          // remain.
          DODU_ASSIGN_OR_RETURN(bool ok, describe(*picked));
          (void)ok;
        }
      }
      // In modes 1 and 5, found is set true whether or not a code was matched or picked.
      a.found = true;
      if (mode == 1) tk.Write(2, 14, a.description, attr);
      s.areas.Select(selected);
      break;
    case 2:
      s.areas.Select(store::kWarningsCopyArea);
      tk.Write(2, 14, a.description, attr);
      break;
    case 3:
      s.areas.Select(store::kRegisterArea);
      break;
    case 4:
      s.areas.Select(store::kRegisterCopyArea);
      break;
    default:
      s.areas.Select(selected);
      break;
  }
  return a;
}

}  // namespace dodu::shell
