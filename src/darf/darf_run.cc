#include "darf/darf_run.h"

#include <cctype>

#include "darf/darf_texts.h"
#include "print/printers.h"
#include "tax/calendar.h"

namespace dodu::darf {

Result<std::vector<Darf>> SlipsOf(const Darf& set, const DarfSources& src,
                                  std::span<const tax::SelicRow> selic, const Date& today,
                                  bool batch) {
  const core::Variables* v = src.vars;
  std::string debit = v && v->Has("DEBITAUT") && v->Type("DEBITAUT") == core::ValueType::kText
                          ? v->Text("DEBITAUT")
                          : "";
  debit.erase(debit.find_last_not_of(' ') + 1);
  const Date delivery = v && v->Has("DENTREGA") && v->Type("DENTREGA") == core::ValueType::kDate
                            ? v->DateOf("DENTREGA")
                            : Date();
  std::vector<Darf> slips;
  for (int number = set.first; number <= set.last; ++number) {
    if (batch && SkippedByAutomaticDebit(set.kind, number, debit, delivery, today)) continue;
    Darf darf = set;
    darf.number = number;
    if (!BusImpo(darf, src, Mode::kSilent).found) continue;
    // The dates typed on the screen belong to the slip shown there: the lookup
    // would put back the due date of the month and print another slip than
    // the one confirmed.
    if (number == set.number) {
      if (set.due_edited) {
        darf.due = set.due;
        darf.first_business_day = tax::ProxDia(set.due);
      }
      if (set.first_day_edited) {
        darf.first_business_day = set.first_business_day;
        darf.first_day_edited = true;
      }
    }
    DODU_RETURN_IF_ERROR(CalcJu(darf, selic, today));
    Preenche(darf, src);
    slips.push_back(std::move(darf));
  }
  return slips;
}

Result<int> PrintSet(SlipWriter& writer, const Darf& set, const DarfSources& src,
                     std::span<const tax::SelicRow> selic, const Date& today, bool batch) {
  DODU_ASSIGN_OR_RETURN(std::vector<Darf> slips, SlipsOf(set, src, selic, today, batch));
  int written = 0;
  for (const Darf& darf : slips) {
    if (writer.Write(darf)) ++written;
  }
  return written;
}

bool DispatchesEachTaxpayer(const std::string& printer) {
  // Queues are often named in lower case ("cups-pdf"): the name counts in any case.
  std::string upper = printer;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return print::IsPdfDestination(upper);
}

std::vector<std::string> SharedSheetNotice(const std::string& printer, int taxpayers, Kind kind) {
  if (taxpayers < 2 || kind != Kind::kQuota) return {};
  if (printer != print::kNaoDos && printer != print::kSemImpressora) return {};
  return {"Usando a impressora \"" + printer + "\" todos Darfs serão ",
          "impressos juntos em uma única folha. Para imprimir ",
          "os Darfs individuais troque para uma impressora PDF."};
}

}  // namespace dodu::darf
