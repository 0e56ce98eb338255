// The check's stage of register data.
#include "housekeeping/internal/check_rows.h"
#include "housekeeping/internal/field_reads.h"
#include "housekeeping/internal/stages_late.h"

namespace dodu::housekeeping {
namespace {

using field::Blank;
using field::Figure;
using field::Int;
using field::Num;
using rows::CheckRow;

const core::VariableMap& Reg(const CheckInput& in) { return in.taxpayer; }
// Either flag alone marks the taxpayer as abroad and triggers the three abroad rows below.
bool Abroad(const CheckInput& in) {
  return field::Is(Reg(in), "EXTERIOR", "S") || field::Is(Reg(in), "EBRASIL", "N");
}
bool Refund(const CheckInput& in) { return Figure(in, "I13_38").Sign() > 0; }
// A refund rules out the debit, so at most one of the two holds and BankPurpose's text always
// matches the case.
bool Debit(const CheckInput& in) {
  return !Refund(in) && Figure(in, "I13_36").Sign() > 0 && field::Is(Reg(in), "DEBITAUT", "S");
}
std::string BankPurpose(const CheckInput& in) {
  return Refund(in) ? " para a Devolucao" : " para o Debito automatico";
}

// Evaluated in order with record number 1; each true predicate adds one finding.
constexpr CheckRow<CheckInput> kRows[] = {
    {[](const CheckInput& in) {
       // Any of the four blank address fields gives a single 21.
       return Blank(Reg(in), "ENDERECO") || Blank(Reg(in), "CEP") ||
              Blank(Reg(in), "MUNICIPIO") || Blank(Reg(in), "UF");
     },
     21, "", nullptr, 6, 61, 0},
    {[](const CheckInput& in) {
       return Blank(Reg(in), "TITULO") && !field::Is(in.declaration, "DECFINAL", "S");
     },
     8, "", nullptr, 6, 61, 0},
    {[](const CheckInput& in) {
       // Asked only when the declaration has installments (QTD_QUOTA above 0).
       return Int(in.declaration, "QTD_QUOTA") > 0 && Blank(Reg(in), "DEBITAUT");
     },
     83, " se deseja ou nao debito automatico", nullptr, 6, 61, 0, true},
    {[](const CheckInput& in) { return Figure(in, "SALDO").IsNegative(); }, 22, "", nullptr, 10,
     101, 0},
    {[](const CheckInput& in) { return Blank(Reg(in), "CODMUNI"); }, 34, "", nullptr, 6, 61, 0},
    {[](const CheckInput& in) { return Blank(Reg(in), "RECIBOANT"); }, 54, " 2019", nullptr, 6, 61,
     0},
    {[](const CheckInput& in) { return Blank(Reg(in), "EBRASIL") && Blank(Reg(in), "EXTERIOR"); },
     83, " se o Declarante esta no Brasil ou Exterior", nullptr, 6, 61, 0},
    {[](const CheckInput& in) { return Abroad(in) && Blank(Reg(in), "PROCBRASIL"); }, 83,
     " o cpf do procurador no Brasil", nullptr, 6, 61, 0},
    {[](const CheckInput& in) { return Abroad(in) && Blank(Reg(in), "CODPAIS"); }, 83,
     " o País do contribuinte", nullptr, 6, 61, 0},
    {[](const CheckInput& in) { return Abroad(in) && Blank(Reg(in), "CODEMB"); }, 83,
     " a embaixada no País", nullptr, 6, 61, 0},
    {[](const CheckInput& in) {
       // NOVREG is read only when the map has it, so a declaration without that field relies on
       // NOVO alone.
       const bool fresh = field::Is(Reg(in), "NOVO", "S") ||
                          (in.declaration.Has("NOVREG") && !Blank(in.declaration, "NOVREG"));
       return fresh && Blank(Reg(in), "EMAIL");
     },
     83, " o email (opcional)", nullptr, 6, 61, 0},
    {[](const CheckInput& in) {
       // The three bank rows share this condition, so a refund or debit with an empty bank record
       // gives three 83 findings.
       return (Refund(in) || Debit(in)) && Blank(Reg(in), "BANCO");
     },
     83, "", [](const CheckInput& in) { return " o Nome do Banco" + BankPurpose(in); }, 6, 61, 0},
    {[](const CheckInput& in) {
       return (Refund(in) || Debit(in)) && Blank(Reg(in), "AGENCIA");
     },
     83, "", [](const CheckInput& in) { return " o Nome da Agencia" + BankPurpose(in); }, 6, 61, 0},
    {[](const CheckInput& in) {
       return (Refund(in) || Debit(in)) && Blank(Reg(in), "CONTACO");
     },
     83, "", [](const CheckInput& in) { return " o Nro da Conta" + BankPurpose(in); }, 6, 61, 0},
    {[](const CheckInput& in) {
       // A TEMRURAL mark needs at least one rural property row.
       return field::Is(Reg(in), "TEMRURAL", "S") && in.rural_properties.empty();
     },
     65, "", nullptr, 12, 121, 0},
};

// The fields of a rural property, each with its code and column.
struct PropertyField {
  const char* name;
  int code;
  int column;
};
// Each blank field gives its own code, on screen 12 option 121 at its column.
constexpr PropertyField kPropertyFields[] = {
    {"I2R_01", 66, 4}, {"I2R_02", 67, 6}, {"I2R_03", 68, 7}, {"I2R_04", 69, 2},
    {"I2R_05", 70, 6}, {"I2R_06", 71, 5}, {"I2R_07", 72, 1},
};

}  // namespace

// Runs the register rows first, then every rural property; a property with all seven fields blank
// adds seven findings.
Findings CheckRegister(const CheckInput& in) {
  Findings out;
  rows::Run<CheckInput>(kRows, in, 1, out);
  for (const InputRow& p : in.rural_properties) {
    for (const PropertyField& f : kPropertyFields) {
      if (!Blank(p.fields, f.name)) continue;
      out.push_back(rows::At(f.code, "", 12, 121, f.column, static_cast<int>(p.recno)));
    }
  }
  return out;
}

}  // namespace dodu::housekeeping
