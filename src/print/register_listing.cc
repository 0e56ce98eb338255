// The register listing (IMPR_CAD): labels, the summary and the complete list.
#include <algorithm>
#include <cctype>

#include "core/picture.h"
#include "core/text_helpers.h"
#include "print/folha_writer.h"
#include "print/office_reports.h"

namespace dodu::print {
namespace {

using folha::DateOf;
using folha::Document;
using folha::Fit;
using folha::IntOf;
using folha::Money;
using folha::NumOf;
using folha::TextOf;
using folha::Trim;

// Column limit for a label's complement and district on one line, counting the left margin.
constexpr int kComplementLimit = 53;
// Rows the count takes at the foot of a list's sheet.
constexpr int kListingFootRows = 3;

// Gives empty text when there is no number; the area code is bracketed only when present, e.g. DDD
// "11" and number "1234-5678" give "(11) 1234-5678".
std::string Telephone(const core::VariableMap& v) {
  const std::string ddd = Trim(TextOf(v, "DDDTEL"));
  const std::string tel = Trim(TextOf(v, "TELEFO"));
  if (tel.empty()) return "";
  return (ddd.empty() ? "" : "(" + ddd + ") ") + tel;
}

std::string ListingMonth(int m) { return Trim(core::TrazMes(m).value_or("")); }

// A record must be inside the inclusive status range, then pass the tax sign filter, then, for
// order 4, the month filter.
bool Passes(const RegisterListingOptions& o, const core::VariableMap& v) {
  const int status = IntOf(v, "ESTATUS");
  if (o.statuses && (status < o.statuses->first || status > o.statuses->second)) return false;
  const core::Decimal tax = NumOf(v, "IMPPGRE");
  switch (o.tax) {
    case 2:
      if (tax != core::Decimal()) return false;
      break;
    case 3:
      if (!(tax < core::Decimal())) return false;
      break;
    case 4:
      if (!(tax > core::Decimal())) return false;
      break;
    default:
      break;
  }
  // QUEMES 2 uses first_month as both ends, so first_month 3 keeps only March births; a blank
  // birth date never passes a month filter.
  if (o.order == 4 && o.quemes != 1) {
    const core::Date born = DateOf(v, "NASCIMENTO");
    if (born.IsBlank()) return false;
    const int last = o.quemes == 2 ? o.first_month : o.last_month;
    if (born.month() < o.first_month || born.month() > last) return false;
  }
  return true;
}

}  // namespace

// Records are only collected here, because ordering needs all of them; nothing is printed until
// End.
Status RegisterListing::Add(PrintOutput& out, const DeclarationData& d) {
  (void)out;
  records_.push_back(d.vars);
  return Status::Ok();
}

void RegisterListing::Heading(PrintOutput& out) {
  const OfficeReportOptions& f = o_.office;
  std::string whom;
  switch (o_.whom) {
    case Whom::kMarked:
      whom = "PARCIAL";
      break;
    case Whom::kAllFolders:
      whom = "TODAS PASTAS";
      break;
    case Whom::kGroup:
      whom = "GRUPO";
      break;
    default:
      whom = "TOTAL";
      break;
  }
  out.Pitch(false);
  out.Say(0, 0,
          "RELACAO " + whom + (o_.summary ? "/RESUMIDO" : "/COMPLETO") + " DE PESSOAS NA PASTA " +
              f.folder);
  std::string range = o_.statuses ? "COM OS ESTATUS " + std::to_string(o_.statuses->first) +
                                        " ATE " + std::to_string(o_.statuses->second)
                                  : std::string("INDEPENDENTE DO ESTATUS");
  static const char* const kTax[] = {" E INDEPENDENTE DO IMPOSTO", " E OS ISENTOS DO IMPOSTO",
                                     " E COM DEVOLU\x80"
                                     "AO DO IMPOSTO",
                                     " E COM IMPOSTO A PAGAR"};
  // Clamping keeps any value of `tax` inside the table: 0 picks the first entry and 7 the last.
  out.Say(1, 0, range + kTax[std::clamp(o_.tax, 1, 4) - 1]);
  if (o_.order == 4) {
    std::string months;
    if (o_.quemes == 2) {
      months = "NASCIDAS NO MES DE " + core::UpperAscii(ListingMonth(o_.first_month));
    } else if (o_.quemes == 3) {
      months = "NASCIDAS ENTRE OS MESES DE " + core::UpperAscii(ListingMonth(o_.first_month)) + " E " +
               core::UpperAscii(ListingMonth(o_.last_month));
    } else {
      months = "ORGANIZADO PELO MES DE NASCIMENTO";
    }
    out.Say(out.row() + 1, 0, months);
  }
  out.Say(out.row() + 1, 0, f.lin_div1);
  if (o_.summary) {
    out.Say(out.row() + 1, 0, "Nome");
    out.Say(out.row(), 38, "CPF");
    out.Say(out.row(), 53, "Telefone");
    out.Say(out.row(), 70, "Situacao");
    out.Say(out.row() + 1, 0, f.lin_div1);
  }
}

// Complete closes each entry with its own separator, so one is added here only for the summary, or
// when the list has no entries. `n` is the running total, so the count at each sheet break
// includes all earlier sheets.
void RegisterListing::Count(PrintOutput& out, int n) {
  // A complete block ends with its own separator.
  if (o_.summary || n == 0) out.Say(out.row() + 1, 0, o_.office.lin_div1);
  out.Say(out.row() + 1, 0, "Total de contribuintes.... " + std::to_string(n));
}

// `next_row` is shared across calls; -1 means no label has been printed yet. A label has four
// lines, or five when complement and district need separate lines.
void RegisterListing::Label(PrintOutput& out, const core::VariableMap& v, int& next_row) {
  std::vector<std::string> lines;
  lines.push_back(Trim(TextOf(v, "NOMECONTR")));
  lines.push_back(Trim(Trim(TextOf(v, "TIPOEND")) + " " + Trim(TextOf(v, "ENDERECO"))) + "," +
                  Trim(TextOf(v, "NUMERO")));
  const std::string complement = Trim(TextOf(v, "COMPLEM"));
  const std::string district = Trim(TextOf(v, "BAIRRO"));
  // Example: left 0, a 30-character complement and a 25-character district give 30 + 1 + 25 = 56 >
  // 53, so each gets its own line.
  if (!complement.empty() &&
      static_cast<int>(complement.size() + 1 + district.size()) + o_.left > kComplementLimit) {
    lines.push_back(complement);
    lines.push_back(district);
  } else {
    lines.push_back(Trim(complement + " " + district));
  }
  lines.push_back(Trim(TextOf(v, "MUNICIPIO")) + " - " + Trim(TextOf(v, "UF")) + "  " +
                  Trim(TextOf(v, "CEP")));
  // A five-line label takes at least five rows even when the set height is smaller, so labels
  // never overlap.
  const int height = std::max<int>(o_.height, static_cast<int>(lines.size()));
  if (next_row < 0) {
    // The first label starts on a fresh sheet if the output is already partly used.
    if (out.row() > 0 || out.col() > 0) out.Eject();
    next_row = o_.first_row;
  } else if (next_row + height > o_.rows_per_sheet) {
    out.Eject();
    next_row = o_.first_row;
  }
  out.MoveTo(next_row, 0);
  out.Pitch(o_.condensed);
  for (size_t i = 0; i < lines.size(); ++i) {
    out.Say(next_row + static_cast<int>(i), o_.left, lines[i]);
  }
  next_row += height;
}

void RegisterListing::Summary(PrintOutput& out, const core::VariableMap& v) {
  const int status = IntOf(v, "ESTATUS");
  const OfficeReportOptions& f = o_.office;
  out.Say(out.row() + 1, 0, Fit(Trim(TextOf(v, "NOMECONTR")), 37));
  out.Say(out.row(), 38, Document(TextOf(v, "CPF")));
  out.Say(out.row(), 53, Fit(Telephone(v), 16));
  out.Say(out.row(), 70,
          std::to_string(status) + " " +
              Fit(Trim(f.status_text ? f.status_text(status) : std::string()), 7));
}

void RegisterListing::Complete(PrintOutput& out, const core::VariableMap& v) {
  const OfficeReportOptions& f = o_.office;
  const int status = IntOf(v, "ESTATUS");
  out.Say(out.row() + 1, 0, "CPF: " + Document(TextOf(v, "CPF")));
  out.Say(out.row(), 24,
          "Status: " + std::to_string(status) + " " +
              Trim(f.status_text ? f.status_text(status) : std::string()));
  out.Say(out.row() + 1, 0, "Nome: " + Trim(TextOf(v, "NOMECONTR")));
  out.Say(out.row(), 60, Telephone(v));
  out.Say(out.row() + 1, 0,
          "End.: " + Trim(Trim(TextOf(v, "TIPOEND")) + " " + Trim(TextOf(v, "ENDERECO"))) + "," +
              Trim(TextOf(v, "NUMERO")) + " " + Trim(TextOf(v, "COMPLEM")));
  out.Say(out.row() + 1, 0,
          Trim(TextOf(v, "BAIRRO")) + " - " + Trim(TextOf(v, "CEP")) + "  " +
              Trim(TextOf(v, "MUNICIPIO")) + "  " + Trim(TextOf(v, "UF")));
  const core::Date born = DateOf(v, "NASCIMENTO");
  out.Say(out.row() + 1, 0, "Nascimento: " + born.ToDmy());
  // The birthday note appears only when both dates are set and their months match.
  if (!born.IsBlank() && !f.today.IsBlank() && born.month() == f.today.month()) {
    out.Say(out.row(), 24, "Atencao! Aniversario nesse mes");
  }
  const core::Decimal tax = NumOf(v, "IMPPGRE");
  const int quotas = IntOf(v, "QTD_QUOTA");
  // Positive tax is tax due, with its number of quotas; negative tax is a refund shown as a
  // positive amount; zero means exempt.
  if (tax > core::Decimal()) {
    out.Say(out.row() + 1, 0,
            "Imp. devido " + Money(tax) + "  " + std::to_string(quotas) +
                (quotas > 1 ? " Quotas" : " Quota"));
  } else if (tax < core::Decimal()) {
    out.Say(out.row() + 1, 0, "Restituicao " + Money(tax.Abs()));
  } else {
    out.Say(out.row() + 1, 0, "Isento");
  }
  const core::Decimal agreed = NumOf(v, "VALOREC");
  if (agreed != core::Decimal()) out.Say(out.row(), 40, "Valor Cobrado " + Money(agreed));
  const std::string password = Trim(TextOf(v, "SENACESSO"));
  const std::string code = Trim(TextOf(v, "CODACESSO"));
  // The access line is printed when either the password or the code is present.
  if (!password.empty() || !code.empty()) {
    out.Say(out.row() + 1, 0, "Senha acesso " + password);
    out.Say(out.row(), 40, "Codigo " + code);
  }
  out.Say(out.row() + 1, 0, f.lin_div1);
}

Status RegisterListing::End(PrintOutput& out) {
  std::vector<const core::VariableMap*> chosen;
  for (const core::VariableMap& v : records_) {
    if (Passes(o_, v)) chosen.push_back(&v);
  }
  // Order 4 compares by month and then day and ignores the year. stable_sort keeps the order in
  // which records were added when keys are equal.
  auto key_less = [this](const core::VariableMap* a, const core::VariableMap* b) {
    switch (o_.order) {
      case 2:
        return core::UpperAscii(TextOf(*a, "NOMECONTR")) < core::UpperAscii(TextOf(*b, "NOMECONTR"));
      case 3:
        return IntOf(*a, "ESTATUS") < IntOf(*b, "ESTATUS");
      case 4: {
        const core::Date x = DateOf(*a, "NASCIMENTO"), y = DateOf(*b, "NASCIMENTO");
        return std::make_pair(x.month(), x.day()) < std::make_pair(y.month(), y.day());
      }
      case 5:
        return NumOf(*a, "IMPPGRE") < NumOf(*b, "IMPPGRE");
      case 6:
        return NumOf(*a, "VALOREC") < NumOf(*b, "VALOREC");
      default:
        // Order 1 and any unknown order compare trimmed CPF text.
        return Trim(TextOf(*a, "CPF")) < Trim(TextOf(*b, "CPF"));
    }
  };
  std::stable_sort(chosen.begin(), chosen.end(), key_less);
  if (o_.labels) {
    int next_row = -1;
    for (const core::VariableMap* v : chosen) Label(out, *v, next_row);
    // Returns to normal pitch and ejects any partly used sheet.
    out.Pitch(false);
    if (out.row() > 0 || out.col() > 0) out.Eject();
    return out.Flush();
  }
  if (out.row() > 0 || out.col() > 0) out.Eject();
  Heading(out);
  // Rows one entry can take: one for a summary line, and at most eight for a complete block.
  const int block = o_.summary ? 1 : 8;
  int n = 0;
  for (const core::VariableMap* v : chosen) {
    // Breaks the page when the entry plus the foot rows would pass the page. Example: 60 lines per
    // page leaves 57; a complete entry at row 50 needs 58, so the page breaks first.
    if (out.row() + block > o_.office.lines_per_page - kListingFootRows) {
      Count(out, n);
      out.Eject();
      Heading(out);
    }
    if (o_.summary) {
      Summary(out, *v);
    } else {
      Complete(out, *v);
    }
    ++n;
  }
  Count(out, n);
  out.Eject();
  return out.Flush();
}

}  // namespace dodu::print
