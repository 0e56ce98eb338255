/*
 * Turns a letter template into one taxpayer's letter. Each field name found between kFieldOpen and
 * kFieldClose is looked up in kFields and replaced by the text ValueOf builds from the register
 * variables, following the field's Shape. MergeFieldValue reaches ValueOf by number and
 * MergeFields by name while scanning the text. PrintMerged and MergedText compute the fees once
 * through FeesOf and pass them down, so every fee field of a letter uses the same figures. The
 * merged text keeps the template's layout and goes to PrintTemplate or to TemplateAsText.
 */
#include "print/letter_merge.h"

#include "core/picture.h"
#include "core/text_helpers.h"
#include "core/time_helpers.h"

namespace dodu::print {
namespace {

using core::Decimal;

// How a field's value is made from the register record.
enum class Shape {
  kAsIs,       // the text as stored
  kTrimmed,    // the text without blanks at both ends
  kTextMask,   // the text through `mask`
  kPhone,      // `extra` trimmed + the text through `mask`
  kDate,       // dd/mm/yyyy
  kNumber,     // the number through `mask`
  kWorkTime,   // seconds as SEG_HOR_2
  kDataFee,    // the fees, through `mask`
  kTimeFee,
  kDeclarationFee,
  kTax,        // "Imposto " / "Devolucao " + amount, or "Isento "
  kAccount,    // "Ag. " + branch through `mask` + " CC " + `extra` trimmed
};

// variable names the register variable that is read. mask is the picture it goes through. extra is
// a second variable: the area code of a phone, or the account of kAccount. The fee shapes read no
// variable.
struct FieldRow {
  const char* name;
  Shape shape;
  const char* variable;
  const char* mask = "";
  const char* extra = "";
};

constexpr char kFeeMask[] = "@Ez 99,999,999.99";
constexpr char kPhoneMask[] = "@r 99999-9999";

// The fields of a letter, in the order the editor lists them.
constexpr FieldRow kFields[kMergeFieldCount] = {
    {"CPF", Shape::kTextMask, "CPF", "@r 999.999.999-99"},
    {"Nome", Shape::kTrimmed, "NOMECONTR"},
    {"TipoEnd", Shape::kTrimmed, "TIPOEND"},
    {"Logradouro", Shape::kTrimmed, "ENDERECO"},
    {"Numero", Shape::kTrimmed, "NUMERO"},
    {"Complemento", Shape::kTrimmed, "COMPLEM"},
    {"Bairro", Shape::kTrimmed, "BAIRRO"},
    {"CEP", Shape::kTextMask, "CEP", "@r 99999-999"},
    {"Municipio", Shape::kTrimmed, "MUNICIPIO"},
    {"Estado", Shape::kAsIs, "UF"},
    {"MudouEnd", Shape::kAsIs, "NOVOEND"},
    {"Email", Shape::kTrimmed, "EMAIL"},
    {"Telefone", Shape::kPhone, "TELEFO", kPhoneMask, "DDDTEL"},
    {"FAX", Shape::kPhone, "NROFAX", kPhoneMask, "DDDFAX"},
    {"Celular", Shape::kTextMask, "TELCELU", kPhoneMask},
    {"TelSecr", Shape::kTextMask, "TELSECR", kPhoneMask},
    {"Titulo", Shape::kTextMask, "TITULO", "@r 99999999999-99"},
    {"Nascimento", Shape::kDate, "NASCIMENTO"},
    {"Tempo", Shape::kWorkTime, "TEM_USO"},
    {"Area", Shape::kNumber, "TAM_USO", "@Ez 999,999"},
    {"ValorTempo", Shape::kTimeFee, "", kFeeMask},
    {"ValorArea", Shape::kDataFee, "", kFeeMask},
    // The declaration's fee shows its zero: a declaration without working time
    // is charged 0,00.
    {"CustoDecl", Shape::kDeclarationFee, "", "@E 99,999,999.99"},
    // The fee to charge has no mask of its own: the fees' one.
    {"ValorCobrar", Shape::kNumber, "VALOREC", kFeeMask},
    {"Imposto", Shape::kTax, "IMPPGRE", "@Ez 999,999,999.99"},
    {"NroQuotas", Shape::kNumber, "QTD_QUOTA", "@EZ 9"},
    {"NroRecibo", Shape::kTextMask, "RECIBOATU", "@r 999999999999"},
    {"ReciboAnt", Shape::kTextMask, "RECIBOANT", "@r 999999999999"},
    {"CpfConjuge", Shape::kTextMask, "CPFCONJU", "@R 999.999.999-99"},
    {"Estatus", Shape::kNumber, "ESTATUS", "@Z 99"},
    {"Banco", Shape::kAsIs, "BANCO"},
    {"Agen/Conta", Shape::kAccount, "AGENCIA", "@r !!!!!-!", "CONTACO"},
    {"Senha", Shape::kAsIs, "SENACESSO"},
    {"Codigo", Shape::kAsIs, "CODACESSO"},
    {"Operador", Shape::kTrimmed, "NOMEAG"},
    {"Empresa", Shape::kTrimmed, "EMPRESA"},
    {"Reg.Prof", Shape::kTrimmed, "REGPROF"},
    {"NIT", Shape::kTrimmed, "NIT_TIT"},
    {"VenceSenha", Shape::kDate, "VALIDSENA"},
    {"DataEntrega", Shape::kDate, "DENTREGA"},
    {"Beneficio1", Shape::kAsIs, "NROBEN1"},
    {"Beneficio2", Shape::kAsIs, "NROBEN2"},
    {"DebAuto", Shape::kAsIs, "DEBITAUT"},
};

// A missing variable, or one of another type, gives "", so a field prints blank instead of
// failing. VarNumber and VarDate do the same with a zero Decimal and a default Date.
std::string VarText(const core::Variables& v, const char* name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kText) return "";
  return v.Text(name);
}

Decimal VarNumber(const core::Variables& v, const char* name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kNumber) return Decimal();
  return v.Number(name);
}

core::Date VarDate(const core::Variables& v, const char* name) {
  if (!v.Has(name) || v.Type(name) != core::ValueType::kDate) return core::Date();
  return v.DateOf(name);
}

// The Tempo field and the fees share this count, truncated to whole seconds: 90.7 becomes 90.
int64_t Seconds(const core::Variables& v) {
  return VarNumber(v, "TEM_USO").ToScaled(0, core::Rounding::kTruncate);
}

std::string ValueOf(const FieldRow& f, const core::Variables& v, const tax::OfficeFees& fees) {
  switch (f.shape) {
    case Shape::kAsIs: return VarText(v, f.variable);
    case Shape::kTrimmed: return core::Trimmed(VarText(v, f.variable));
    case Shape::kTextMask: return core::Transform(std::string_view(VarText(v, f.variable)), f.mask);
    // The trimmed area code is put right before the masked number, with no separator between them.
    case Shape::kPhone:
      return core::Trimmed(VarText(v, f.extra)) +
             core::Transform(std::string_view(VarText(v, f.variable)), f.mask);
    case Shape::kDate: return core::Picture().FormatDate(VarDate(v, f.variable));
    case Shape::kNumber: return core::Transform(VarNumber(v, f.variable), f.mask);
    case Shape::kWorkTime: return core::SegHor2(Seconds(v));
    case Shape::kDataFee: return core::Transform(fees.data, f.mask);
    case Shape::kTimeFee: return core::Transform(fees.time, f.mask);
    case Shape::kDeclarationFee: return core::Transform(fees.declaration, f.mask);
    // The sign of IMPPGRE picks the wording. For -150.00 the text is "Devolucao " + 150.00 through
    // the mask, since the amount is negated first. Zero gives "Isento " and no amount.
    case Shape::kTax: {
      const Decimal balance = VarNumber(v, f.variable);
      if (balance.Sign() > 0) return "Imposto " + core::Transform(balance, f.mask);
      if (balance.Sign() < 0) return "Devolucao " + core::Transform(-balance, f.mask);
      return "Isento ";
    }
    case Shape::kAccount:
      return "Ag. " + core::Transform(std::string_view(VarText(v, f.variable)), f.mask) + " CC " +
             core::Trimmed(VarText(v, f.extra));
  }
  return "";
}

}  // namespace

const std::vector<std::string>& MergeFieldNames() {
  // Built once, on the first call, from kFields, so names and numbers always follow the table's
  // order.
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (const FieldRow& f : kFields) names.emplace_back(f.name);
    return names;
  }();
  return kNames;
}

tax::OfficeFees FeesOf(const core::Variables& vars, const FeeRates& rates) {
  return tax::OfficeFeesOf(VarNumber(vars, "TAM_USO"), Seconds(vars), rates.per_kilobyte,
                           rates.per_minute, rates.minimum);
}

std::string MergeFieldValue(int number, const core::Variables& vars,
                            const tax::OfficeFees& fees) {
  // Example: 1 is kFields[0] ("CPF"); 0 or 44 gives "".
  if (number < 1 || number > kMergeFieldCount) return "";
  return ValueOf(kFields[number - 1], vars, fees);
}

std::string MergeFields(std::string_view text, const core::Variables& vars,
                        const tax::OfficeFees& fees) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find(kFieldOpen, i);
    // Once no opening mark is left, or no closing mark follows it, the rest of the text is copied
    // unchanged by the append after the loop.
    if (open == std::string_view::npos) break;
    const size_t close = text.find(kFieldClose, open + 1);
    if (close == std::string_view::npos) break;
    // A second opening mark before the closing one: the first is plain text.
    const size_t again = text.find(kFieldOpen, open + 1);
    if (again < close) {
      out.append(text.substr(i, again - i));
      i = again;
      continue;
    }
    out.append(text.substr(i, open - i));
    // The name is the exact bytes between the marks and is compared as is. "« Nome»" or "«nome»"
    // matches no field.
    const std::string_view name = text.substr(open + 1, close - open - 1);
    bool known = false;
    for (const FieldRow& f : kFields) {
      if (name == f.name) {
        out += ValueOf(f, vars, fees);
        known = true;
        break;
      }
    }
    // An unknown name is copied back with both of its marks.
    if (!known) out.append(text.substr(open, close - open + 1));
    i = close + 1;
  }
  out.append(text.substr(i));
  return out;
}

void PrintMerged(PrintOutput& out, const LetterTemplate& t, const core::Variables& vars,
                 const FeeRates& rates) {
  // The fees are computed from this record and the rates before any field is merged.
  LetterTemplate merged{t.layout, MergeFields(t.text, vars, FeesOf(vars, rates))};
  PrintTemplate(out, merged);
}

std::string MergedText(const LetterTemplate& t, const core::Variables& vars,
                       const FeeRates& rates) {
  return TemplateAsText({t.layout, MergeFields(t.text, vars, FeesOf(vars, rates))});
}

}  // namespace dodu::print
