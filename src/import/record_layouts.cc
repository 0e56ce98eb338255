// The positions of every record the import reads. One table per record type;
// a type listed with no fields is known and passed over.
#include <array>

#include "import/record_layout.h"

namespace dodu::import {
namespace {

using K = FieldKind;
using P = PreviousRule;

// Builds a text field: bytes kept as read, no decimals. The previous-exercise rule defaults to
// kRead, so a row passes kCur or kCent only where an older file must not supply the value. Like
// the helpers below it, it lets each table entry fit on one call.
constexpr FieldLayout Txt(std::string_view n, int s, int l, P p = P::kRead) {
  return {n, s, l, K::kText, 0, p};
}
// Builds a kConverted field: Windows letters are mapped to the tables' letters when read. Names
// and descriptions use it, and plain codes use Txt.
constexpr FieldLayout Conv(std::string_view n, int s, int l, P p = P::kRead) {
  return {n, s, l, K::kConverted, 0, p};
}
// Builds a CPF or CNPJ field that is given its punctuation when read. The tables use a length of
// 14, wide enough for a CNPJ's digits.
constexpr FieldLayout Punct(std::string_view n, int s, int l, P p = P::kRead) {
  return {n, s, l, K::kPunctuated, 0, p};
}
// `d` is the count of implied decimals. For example, Num("I2R_04", 148, 5, 2) reads five digits at
// 148-152, and "01390" there becomes 13.90. A whole number leaves `d` at 0.
constexpr FieldLayout Num(std::string_view n, int s, int l, int d = 0, P p = P::kRead) {
  return {n, s, l, K::kNumber, d, p};
}
// An amount: 13 digits, two implied decimals.
constexpr FieldLayout Amt(std::string_view n, int s, P p = P::kRead) {
  // An amount starting at `s` covers s to s+12. For example, RENT at 41 in record 22 ends at 53,
  // which is why the next amount, OTHER, starts at 54.
  return {n, s, 13, K::kNumber, 2, p};
}
// An eight-byte ddmmyyyy date of kind kDate, where blanks or zeros give the blank date. There is
// no helper for kDateOrBlank or kDateYmd, so those fields are written as braced initialisers.
constexpr FieldLayout Dt(std::string_view n, int s, P p = P::kRead) {
  return {n, s, 8, K::kDate, 0, p};
}
// One byte, kept as read. Decl and Other count it as ending at its own start.
constexpr FieldLayout Flag(std::string_view n, int s, P p = P::kRead) {
  return {n, s, 1, K::kFlag, 0, p};
}
// Two digits, checked as a month 01..12 by kind.
constexpr FieldLayout Month(std::string_view n, int s, P p = P::kRead) {
  return {n, s, 2, K::kMonth, 0, p};
}

// Short names so the row-heavy tables below stay readable. kCur makes a previous-exercise file
// give blank/zero; kCent makes it give 0.01.
constexpr P kCur = P::kCurrentOnly;
constexpr P kCent = P::kOneCent;

// ---- Declaration file
constexpr FieldLayout kHeader[] = {
    Txt("KIND", 1, 4),        Txt("TIPO", 1, 8),
    Num("EXERCICIO", 9, 4),   Txt("CODRECNET", 17, 4),
    Flag("RETIFICADORA", 21), Txt("CPF", 22, 11),
    Txt("NOMECONTR", 40, 53), Flag("COMPLETA", 121),
    Flag("RESULTAD", 122),    Txt("RECIBO_RETIF", 124, 10),
    Txt("RECIBO", 165, 10),   Txt("RECIBO_ANT", 204, 10),
};

// The identification record. Its furthest field, TELEFO, runs 498..508 (start + length - 1), so
// Decl gives record 16 a minimum line length of 508. Gaps between fields are bytes the import does
// not read.
constexpr FieldLayout k16[] = {
    Txt("CPF", 3, 11),
    Conv("NOMECONTR", 14, 53),
    Conv("TIPOEND", 74, 15),
    Conv("ENDERECO", 89, 37),
    Conv("NUMERO", 129, 6),
    Conv("COMPLEM", 135, 21),
    Conv("BAIRRO", 156, 19),
    Txt("CEP", 175, 8),
    Txt("CODMUNI", 184, 4),
    Conv("MUNICIPIO", 188, 30),
    Txt("UF", 228, 2),
    Txt("CODEMB", 230, 3),
    Txt("CODPAIS", 233, 3),
    Txt("EMAIL", 236, 40),
    Txt("NIT_TIT", 326, 11),
    Txt("CPFCONJU", 337, 11),
    Txt("DDDTEL", 348, 4),
    Dt("NASCIMENTO", 361),
    Txt("TITULO", 369, 13),
    Txt("CDPRO", 382, 3),
    Txt("CODAT", 385, 2),
    Num("QTD_QUOTA", 387, 1),
    Flag("COMPLETA", 388),
    Flag("RETIFICA", 389, kCur),
    Flag("NOVOEND", 391, kCur),
    Txt("NRORECIBO", 392, 12),
    Txt("BANCO", 404, 3),
    Txt("AGENCIA", 407, 4),
    Flag("E_INVALIDO", 411, kCur),
    Txt("CONTACO", 413, 15),
    Flag("DEBITAUT", 428),
    Txt("RECIBOANT", 444, 10),
    Txt("PROCBRASIL", 455, 11, kCur),
    Txt("REGPROF", 466, 20),
    Txt("DDDFAX", 486, 2),
    Txt("TELCELU", 488, 9),
    Txt("TELEFO", 498, 11),
};

// Every field is kCur, so a previous-exercise file contributes only zero amounts from this record.
constexpr FieldLayout k17[] = {Amt("I13_31", 14, kCur), Amt("I13_33", 79, kCur),
                               Amt("IR_EXTER", 313, kCur)};
// The CNPJ is punctuated like the other payer numbers. All four fields are kCur.
constexpr FieldLayout k19[] = {Punct("CGCPAGADOR", 14, 14, kCur), Amt("I13_32", 28, kCur),
                               Amt("I13_31", 41, kCur), Amt("I13_33", 54, kCur)};

// The totals of the two models as the history (table 80) keeps them: record
// 18 those of the simplified model, record 20 those of the complete one. The
// tax is the sum of the parts IMP_1 onwards; the effective rate is a
// percentage with two decimals ("01390" is 13,90 %).
constexpr FieldLayout k18[] = {
    Amt("ABATIMEN", 27),  Amt("BASECALC", 40),  Amt("IMP_1", 66),        Amt("IMP_2", 79),
    Amt("IMP_3", 92),     Amt("IMP_4", 105),    Amt("RESTITUIR", 118),   Amt("PAGAR", 131),
    Amt("BENSANA", 275),  Amt("BENSBASE", 288), Amt("DIVANA", 366),      Amt("DIVBASE", 379),
    Num("ALIQEFET", 704, 5, 2)};
// Same names as record 18 at other positions. ALIQEFET, five digits with two decimals at 886..890,
// is the furthest field, so a record 20 line shorter than 890 is damaged.
constexpr FieldLayout k20[] = {
    Amt("ABATIMEN", 183), Amt("BASECALC", 196), Amt("IMP_1", 287),       Amt("IMP_2", 300),
    Amt("IMP_3", 313),    Amt("IMP_4", 326),    Amt("IMP_5", 339),       Amt("RESTITUIR", 365),
    Amt("PAGAR", 378),    Amt("BENSANA", 405),  Amt("BENSBASE", 418),    Amt("DIVANA", 431),
    Amt("DIVBASE", 444),  Num("ALIQEFET", 886, 5, 2)};

// I1_4 is kCent: a previous-exercise file gives 0.01 rather than zero, so the amount stands out to
// be typed again. The other amounts and DT_LC are zeroed or blanked.
constexpr FieldLayout k21[] = {Punct("I1_3", 14, 14),  Conv("I1_2", 28, 60),
                               Amt("I1_4", 88, kCent), Amt("I1_6", 101, kCur),
                               Amt("I1_7", 114, kCur), Amt("I1_5", 127, kCur),
                               Dt("DT_LC", 140, kCur), Amt("I1_39", 148, kCur)};
// The same fields as record 21, shifted 11 bytes right by the 11-character I1_8 in front (I1_3 at
// 25 instead of 14). A change to one table likely needs the matching change in the other.
constexpr FieldLayout k32[] = {
    Txt("I1_8", 14, 11),    Punct("I1_3", 25, 14),  Conv("I1_2", 39, 60),
    Amt("I1_4", 99, kCent), Amt("I1_6", 112, kCur), Amt("I1_7", 125, kCur),
    Amt("I1_5", 138, kCur), Dt("DT_LC", 151, kCur), Amt("I1_39", 159, kCur)};

// The monthly record. MONTH at 26-27 and each amount at 13 bytes, laid end to end from 41 to 92,
// then INSS and PAID further on.
constexpr FieldLayout k22[] = {Flag("DEPENDENT", 14), Txt("I1_8", 15, 11), Month("MONTH", 26),
                               Amt("RENT", 41),       Amt("OTHER", 54),    Amt("ABROAD", 67),
                               Amt("BOOK", 80),       Amt("INSS", 119),    Amt("PAID", 145)};

// Both fields are kCur: a previous-exercise record 23 yields a blank code and a zero amount.
constexpr FieldLayout k23[] = {Txt("CODE", 16, 2, kCur), Amt("AMOUNT", 18, kCur)};

// DATADEPEN is kDateOrBlank, so an impossible date there becomes the blank date instead of failing
// the line. The other date fields (kDate) accept only blanks or zeros as blank.
constexpr FieldLayout k25[] = {
    Num("NRODEPEN", 14, 5),    Num("CODIDEPEN", 19, 2),
    Conv("NOMEDEPEN", 21, 41), {"DATADEPEN", 81, 8, K::kDateOrBlank, 0, P::kRead},
    Txt("CPFDEPEN", 89, 11),   Flag("SAIUJUNT", 100),
    Txt("NITDEPEN", 101, 11)};

// Fields need not be in position order: PERSON_KIND at 146 precedes I6_4 at 106. Decl takes the
// largest end (146), and Find searches by name, so order only matters to which of two same-named
// fields wins.
constexpr FieldLayout k26[] = {
    Num("I6_3", 14, 2),       Num("PERSON", 16, 5),   Punct("I6_2", 21, 14), Conv("I6_1", 35, 50),
    Flag("PERSON_KIND", 146), Amt("I6_4", 106, kCur), Amt("I6_5", 119, kCur)};

// The longest declaration record: I7_2 spans 512 bytes (20..531) and CPFDEP ends at 1100, which is
// the minimum line length Decl derives.
constexpr FieldLayout k27[] = {Num("I7_5", 14, 2),
                               Flag("I7_7", 16),
                               Txt("I7_8", 17, 3),
                               Conv("I7_2", 20, 512),
                               Amt("I7_3", 532),
                               Amt("I7_4", 545),
                               Txt("ENDEIMO", 558, 40),
                               Txt("NUMIMO", 598, 6),
                               Txt("COMPIMO", 604, 30),
                               Txt("BAIRIMO", 644, 30),
                               Txt("CEPIMO", 684, 8),
                               Txt("UFIMO", 693, 2),
                               Txt("CODMIMO", 695, 4),
                               Txt("MUNICIMO", 699, 30),
                               Flag("REGISTRO", 739),
                               Txt("MATRICU", 740, 40),
                               Txt("LIVRORG", 780, 40),
                               Num("AREAIMO", 822, 9, 1),
                               Flag("UNIDADE", 831),
                               Txt("CARTORIO", 832, 30),
                               Num("I7_6", 892, 5),
                               Dt("DATA_IMO", 897),
                               Txt("REG_NIRF", 925, 8),
                               Txt("RENAVAM", 933, 11),
                               Txt("REG_AVI", 963, 30),
                               Txt("REG_BAR", 993, 30),
                               Txt("AGENCBAN", 1023, 4),
                               Txt("CONTABAN", 1027, 13),
                               Txt("DVBAN", 1040, 2),
                               Txt("CPF_CNPJ", 1042, 14),
                               Txt("REG_IPTU", 1056, 20),
                               Txt("NROBANCO", 1086, 3, kCur),
                               Flag("CPFDEP_KIND", 1089, kCur),
                               Txt("CPFDEP", 1090, 11, kCur)};

// I8_2 is another 512-byte converted text (16..527), followed by three amounts starting at 528.
constexpr FieldLayout k28[] = {Num("I8_5", 14, 2), Conv("I8_2", 16, 512), Amt("I8_3", 528),
                               Amt("I8_4", 541), Amt("I8_7", 554)};

// A CPF and two converted texts. Nothing here depends on the exercise.
constexpr FieldLayout k30[] = {Txt("CPFINVENT", 14, 11), Conv("NOMINVENT", 25, 40),
                               Conv("ENDINVENT", 85, 70)};

// All fields are kCur: an older file gives a blank number and name and a zero amount.
constexpr FieldLayout k34[] = {Punct("I6_2", 14, 14, kCur), Conv("I6_1", 28, 50, kCur),
                               Amt("I6_4", 88, kCur)};

// Like record 25, the date is kDateOrBlank, so an unreal date reads as blank.
constexpr FieldLayout k35[] = {Flag("KIND", 14),
                               Num("NUMBER", 15, 5),
                               Conv("NOMEDEPEN", 20, 40),
                               {"DATADEPEN", 80, 8, K::kDateOrBlank, 0, P::kRead},
                               Txt("CPFDEPEN", 88, 11)};

// The furthest field is INVCONJ at 458, so record 38 needs 458 bytes even though 447-456 carries
// nothing read.
constexpr FieldLayout k38[] = {
    Num("ANOOBITO", 14, 4), Txt("CPFINVENT", 29, 11), Conv("NOMINVENT", 40, 40),
    Conv("ENDINVENT", 100, 70), Flag("DECJUDI", 170), Txt("NROPROCES", 171, 25),
    Txt("VARACIVIL", 196, 4), Txt("COMARCA", 200, 30), Dt("DATAPARTI", 230), Dt("DATADECIS", 238),
    Txt("UFJUDICIAL", 246, 2), Txt("CNPJCARTO", 248, 14), Txt("NOMECARTO", 262, 60),
    Num("LIVRCARTO", 322, 7), Num("FOLHCARTO", 329, 7), Txt("MUNICARTO", 336, 40),
    Txt("UFPROCES", 376, 2), Dt("DATALAVRA", 378), Flag("MORTE2", 386), Txt("NOMCOMPA", 387, 40),
    // 447-456 is filler: the spouse's CPF is only in the identification.
    Flag("MEEIRO", 457), Flag("INVCONJ", 458)};

// Two kDate fields, so only blanks or zeros read as blank here.
constexpr FieldLayout k39[] = {Txt("CPFINVENT", 14, 11), Conv("NOMINVENT", 25, 60),
                               Conv("ENDINVENT", 85, 70), Dt("DATASAIDA", 165),
                               Dt("DATADECIS", 173)};

// Records 45 and 47 end with the tax of the income ("Imposto RRA") and the
// file's control number (168-177, 179-188): there is no exempt part at 65
// after the tax, and reading one there took the control number for an amount.
constexpr FieldLayout k45[] = {
    Punct("I1_3", 16, 14, kCur),   Conv("I1_2", 30, 60, kCur), Amt("I1_4", 90, kCur),
    Amt("I1_6", 103, kCur),        Amt("I1_12", 116, kCur),    Amt("I1_5", 129, kCur),
    Num("I1_36", 142, 2, 0, kCur), Flag("TIPOCR", 150, kCur),  Num("I1_21", 151, 4, 1, kCur),
    Amt("I1_20", 155, kCur)};
// Record 45's fields after an added 11-byte I1_8, each moved 11 bytes. I1_20 ends at 178, just
// before the control number at 179-188 that the comment above keeps out of reach.
constexpr FieldLayout k47[] = {
    Txt("I1_8", 16, 11, kCur),     Punct("I1_3", 27, 14, kCur),   Conv("I1_2", 41, 60, kCur),
    Amt("I1_4", 101, kCur),        Amt("I1_6", 114, kCur),        Amt("I1_12", 127, kCur),
    Amt("I1_5", 140, kCur),        Num("I1_36", 153, 2, 0, kCur), Flag("TIPOCR", 161, kCur),
    Num("I1_21", 162, 4, 1, kCur), Amt("I1_20", 166, kCur)};

// Every field is kCur, so a previous-exercise file reads this record as empty values.
constexpr FieldLayout k49[] = {Txt("I1_8", 14, 11, kCur), Month("MONTH", 25, kCur),
                               Txt("I1_3", 27, 11, kCur), Txt("I1_40", 38, 11, kCur),
                               Amt("AMOUNT", 49, kCur)};

// Record 40, the month of a person's stock statement: statement lines 1 to
// 13 of the common operations (C01..) and of day trade (D01..), the tax
// withheld and paid in the month, and the four values carried into January.
// A previous-exercise file gives only the carried losses.
constexpr FieldLayout k40[] = {Month("MONTH", 14),           Amt("C01", 16, kCur),
                               Amt("C02", 29, kCur),         Amt("C03", 42, kCur),
                               Amt("C04", 55, kCur),         Amt("C05", 68, kCur),
                               Amt("C06", 81, kCur),         Amt("C07", 94, kCur),
                               Amt("C08", 107, kCur),        Amt("C09", 120, kCur),
                               Amt("C10", 133, kCur),        Amt("C11", 146, kCur),
                               Amt("C12", 159, kCur),        Amt("C13", 172, kCur),
                               Amt("D01", 185, kCur),        Amt("D02", 198, kCur),
                               Amt("D03", 211, kCur),        Amt("D04", 224, kCur),
                               Amt("D05", 237, kCur),        Amt("D06", 250, kCur),
                               Amt("D07", 263, kCur),        Amt("D08", 276, kCur),
                               Amt("D09", 289, kCur),        Amt("D10", 302, kCur),
                               Amt("D11", 315, kCur),        Amt("D12", 328, kCur),
                               Amt("D13", 341, kCur),        Amt("DT_WITHHELD", 354, kCur),
                               Amt("TAX_PAID", 367, kCur),   Amt("LAW_WITHHELD", 380, kCur),
                               Amt("LOSS_COMMON", 393),      Amt("LOSS_DAY_TRADE", 406),
                               Amt("DT_EARLIER", 419, kCur), Amt("LAW_EARLIER", 594, kCur),
                               Flag("DEPENDENT", 620),       Txt("CPF_DEPE", 621, 11)};
// Record 42, the month of a person's fund statement.
constexpr FieldLayout k42[] = {Month("MONTH", 14),    Amt("NET", 16, kCur),
                               Amt("LOSS", 29),       Amt("LINE6", 84, kCur),
                               Flag("DEPENDENT", 97), Txt("CPF_DEPE", 98, 11)};

// Records 50 to 56, the rural activity. FLAG: "0" Brazil, else abroad.
constexpr FieldLayout k50[] = {Flag("FLAG", 14),          Txt("I2R_03", 15, 8),
                               Conv("I2R_01", 23, 60),    Conv("I2R_06", 83, 55),
                               Num("I2R_02", 138, 10, 1), Num("I2R_04", 148, 5, 2),
                               Num("I2R_05", 153, 1),     Num("I2R_07", 154, 2)};
// MONTH starts at 15, one past FLAG's position in the other rural records.
constexpr FieldLayout k51[] = {Month("MONTH", 15, kCur), Amt("EXPENSE", 17, kCur),
                               Amt("REVENUE", 30, kCur)};
// 106-118 and 119-131 are the losses of earlier years and the advances of a
// previous-exercise file; 119-131 the receipts for future delivery of a
// current one.
constexpr FieldLayout k52[] = {Flag("FLAG", 14),          Amt("I4R_04", 54, kCur),
                               Amt("LOSS_PREVIOUS", 106), Amt("AT119", 119),
                               Amt("AT132", 132, kCur),   Flag("OPT_20", 171, kCur)};
// The quantities are ten digits with two implied decimals, not 13-digit amounts, so they use Num
// directly.
constexpr FieldLayout k53[] = {Flag("FLAG", 14),          Num("KIND", 15, 1),
                               Num("INITIAL", 16, 10, 2), Num("BOUGHT", 26, 10, 2),
                               Num("BORN", 36, 10, 2),    Num("CONSUMED", 46, 10, 2),
                               Num("SOLD", 56, 10, 2)};
// A 512-byte description at 20..531 and one kCur amount after it.
constexpr FieldLayout k54[] = {Flag("FLAG", 14), Txt("I8R_3", 15, 3), Num("CODIGO", 18, 2),
                               Conv("I8R_1", 20, 512), Amt("I8R_2", 532, kCur)};
// Two amounts right after a 512-byte description (15..526).
constexpr FieldLayout k55[] = {Flag("FLAG", 14), Conv("I9R_1", 15, 512), Amt("FIRST", 527),
                               Amt("SECOND", 540)};
// Four amounts at 17, 30, 43 and 56, end to end, with a three-character country code in front.
constexpr FieldLayout k56[] = {Txt("CODPAIS", 14, 3), Amt("RECEIPTS", 17), Amt("EXPENSES", 30),
                               Amt("RESULT", 43), Amt("RESULT_US", 56)};

// Records 61 to 74, the capital gains. REF is the gain's reference (34-36);
// amounts a previous-exercise file adds to others are named by position.
constexpr FieldLayout k61[] = {Txt("CPFALIEN", 14, 11),     Txt("REF", 34, 3),
                               Flag("STATUS", 37),          Conv("ESPC_BEM", 38, 152),
                               Txt("RUAIMO", 190, 15),      Txt("ENDEIMO", 205, 30),
                               Txt("NUMIMO", 245, 6),       Txt("COMPIMO", 251, 20),
                               Txt("BAIRIMO", 272, 20),     Txt("CEPIMO", 292, 8),
                               Txt("MUNICIMO", 305, 30),    Txt("UFIMO", 345, 2),
                               Dt("DATA_ADQ", 410),         Amt("CUS_ATUAL", 418),
                               Flag("PARCOMPRA", 431),      Flag("PEQ_VALOR", 432),
                               Flag("UNIC_IMOV", 433),      Flag("OUTRAVEN", 434),
                               Flag("USA_ART31", 435),      Amt("VAL_PARTE", 437),
                               Num("OPER", 450, 2),         Dt("DATA_ALI", 523),
                               Flag("VEN_PRAZO", 555),      Amt("VAL_ALI", 556),
                               Amt("VAL_CORR", 569),        Amt("GANHOAN", 596),
                               Amt("RECEIVED", 609),        Amt("CORR_ANTE", 622),
                               Amt("TAXABLE", 648),         Num("PERIMP", 661, 9, 6),
                               Amt("AT696", 696),           Amt("AT709", 709),
                               Amt("VAL_IMPOSV", 774),      Amt("VAL_IMPOSP", 800, kCur),
                               Amt("IMPPAGO", 826, kCur),   Amt("VAL_NAOTRI", 839, kCur),
                               Amt("VAL_TRIBU", 852, kCur), Dt("DATA_PAR", 873)};
// The same names as record 61 at other positions, ending at DATA_PAR 623..630. AT446 and AT459 are
// named by position, as the comment above record 61 explains.
constexpr FieldLayout k62[] = {Txt("CPFALIEN", 14, 11),
                               Txt("REF", 34, 3),
                               Flag("STATUS", 37),
                               Conv("ESPC_BEM", 38, 152),
                               Flag("SUJREG", 190),
                               Dt("DATA_ADQ", 191),
                               Amt("CUS_ATUAL", 199),
                               Flag("PEQ_VALOR", 212),
                               Num("OPER", 213, 2),
                               Dt("DATA_ALI", 286),
                               Flag("VEN_PRAZO", 318),
                               Amt("VAL_ALI", 319),
                               Amt("VAL_CORR", 332),
                               Amt("GANHOAN", 346),
                               Amt("RECEIVED", 359),
                               Amt("CORR_ANTE", 372),
                               Amt("GAN_TRIV", 398),
                               Num("PERIMP", 411, 9, 6),
                               Amt("VAL_IMPOSV", 420),
                               Amt("IMPPAGO", 433, kCur),
                               Amt("AT446", 446),
                               Amt("AT459", 459),
                               Amt("VAL_NAOTRI", 589, kCur),
                               Amt("VAL_TRIBU", 602, kCur),
                               Dt("DATA_PAR", 623)};
// Unlike records 61 and 62, there is no CPFALIEN or STATUS. Its min length still starts from 13
// via Decl, but the furthest field here is DATA_PAR at 855..862.
constexpr FieldLayout k63[] = {
    Txt("REF", 34, 3),          Conv("ESPC_BEM", 37, 152), Txt("CGC_SOCIE", 189, 14),
    Conv("CID_SOCIE", 207, 30), Txt("EST_SOCIE", 247, 2),  Num("OPER", 249, 2),
    Flag("PART", 321),          Dt("DATA_ALI", 413),       Flag("VEN_PRAZO", 445),
    Amt("VAL_ALI", 446),        Amt("VAL_CORR", 459),      Flag("PEQ_VALOR", 472),
    Amt("GANHOAN", 474),        Amt("CUS_ATUAL", 526),     Amt("GAN_TRIV", 539),
    Amt("RECEIVED", 552),       Amt("CORR_ANTE", 565),     Amt("AT591", 591),
    Num("PERIMP", 604, 9, 6),   Amt("VAL_IMPOSV", 613),    Amt("LEI_11083", 626, kCur),
    Amt("IMPPAGO", 652, kCur),  Amt("AT665", 665),         Amt("IMP_DIFE", 782),
    Dt("DATA_PAR", 855)};
// The dollar rates are seven digits with four implied decimals, so "1234567" would be 123.4567.
constexpr FieldLayout k64[] = {
    Txt("REF", 34, 3),    Flag("STATUS", 37),     Num("DOLARVEN", 44, 7, 4),  Amt("VALALIUS", 51),
    Amt("VAL_CORR", 116), Amt("VAL_TRIBU", 142),  Num("DOLARAQU", 222, 7, 4), Amt("AQUI_BR", 242),
    Amt("AQUI_US", 260),  Txt("CODEXTE", 278, 3), Amt("IMP_PAGEX", 341)};
// NUMBER is punctuated like a CPF or CNPJ. NAME is a 53-byte converted text.
constexpr FieldLayout k65[] = {Txt("REF", 34, 3), Punct("NUMBER", 38, 14), Conv("NAME", 52, 53)};
// Percentages carry six or eight implied decimals, read as plain numbers of that scale.
constexpr FieldLayout k66[] = {Txt("REF", 34, 3),         Dt("DATA_CUST", 37),
                               Amt("VALOR_CUST", 45),     Num("PER_CUST", 58, 9, 6),
                               Amt("CUST_UNI", 67),       Num("PER_RED", 80, 3),
                               Num("PER_RED1", 89, 9, 8), Num("PER_RED2", 98, 9, 8)};
// Every field is kCur: a previous-exercise file gives a blank REF and STATUS and zero for the
// rest.
constexpr FieldLayout k70[] = {Txt("REF", 34, 3, kCur),    Flag("STATUS", 37, kCur),
                               Num("DAY", 38, 2, 0, kCur), Month("MONTH", 40, kCur),
                               Amt("REC_USA", 46, kCur),   Amt("VAL_COR", 59, kCur),
                               Amt("VAL_TRI", 98, kCur),   Amt("IMP_DEV", 111, kCur),
                               Amt("IMP_LEI", 124, kCur),  Amt("IMP_PAG", 150, kCur)};
// All kCur, with DAY at 39-40 and MONTH at 41-42 right after it.
constexpr FieldLayout k71[] = {
    Txt("REF", 34, 3, kCur),   Num("DAY", 39, 2, 0, kCur), Month("MONTH", 41, kCur),
    Amt("REC_MES", 60, kCur),  Amt("VAL_COR", 73, kCur),   Amt("VAL_A31", 278, kCur),
    Amt("VAL_TRI", 335, kCur), Amt("IMP_DEV", 370, kCur),  Amt("IMP_PAG", 409, kCur)};
// VAL_USA is 13 digits with four decimals, not two, so it is a Num and not an Amt.
constexpr FieldLayout k72[] = {
    Txt("REF", 34, 3, kCur),   Num("KIND", 38, 1, 0, kCur), Num("DAY", 40, 2, 0, kCur),
    Month("MONTH", 42, kCur),  Amt("RECEIVED", 61, kCur),   Amt("VAL_COR", 74, kCur),
    Amt("IMP_LEI", 174, kCur), Amt("IMP_PAG", 200, kCur),   Num("VAL_USA", 213, 13, 4, kCur)};
// The quantity of a share movement is a whole number.
constexpr FieldLayout k73[] = {Txt("REF", 34, 3), Num("KIND", 41, 1), Num("QUANTITY", 102, 13),
                               Num("CM_PONDER", 115, 15, 6), Amt("COST", 130)};
// CM_PONDER is a 15-digit number with six decimals between two amounts. The furthest field,
// BALANCE at 264, puts the minimum at 276.
constexpr FieldLayout k74[] = {
    Txt("CPFALIEN", 14, 11),      Txt("CURRENCY", 44, 40),   Num("OPER", 84, 1),
    Txt("LOTE", 85, 6),           Conv("NOME_ADQ", 100, 60), Punct("CPFADQ", 160, 14),
    Dt("DATA_CUST", 174),         Amt("VAL_ALI", 182),       Amt("MOVED", 195),
    Num("CM_PONDER", 210, 15, 6), Amt("CUS_ATUAL", 225),     Amt("COST_BOUGHT", 251),
    Amt("BALANCE", 264)};

// Both fields are kCur. The minimum length is 92 (CPFHERDE's end), even though nothing is read
// from an older file.
constexpr FieldLayout k58[] = {Conv("NOMEDEPEN", 19, 41, kCur), Punct("CPFHERDE", 79, 14, kCur)};
// PERCENT holds five digits with two decimals, so "05000" is 50.00.
constexpr FieldLayout k59[] = {Num("REFEREN", 14, 5, 0, kCur), Num("HEIR", 19, 5, 0, kCur),
                               Num("PERCENT", 24, 5, 2, kCur)};

// A payer's number, a 40-byte name and two amounts. All are kCur.
constexpr FieldLayout k80[] = {Punct("I1_3", 14, 14, kCur), Conv("I1_2", 28, 40, kCur),
                               Amt("I1_19", 88, kCur), Amt("I1_20", 101, kCur)};
// Record 80's fields behind an 11-byte I1_8, moved 11 bytes.
constexpr FieldLayout k81[] = {Txt("I1_8", 14, 11, kCur), Punct("I1_3", 25, 14, kCur),
                               Conv("I1_2", 39, 40, kCur), Amt("I1_19", 99, kCur),
                               Amt("I1_20", 112, kCur)};

// TYPE is a four-digit number followed at 30 by one amount. All are kCur.
constexpr FieldLayout k83[] = {Flag("HOLDER", 14, kCur), Txt("I1_8", 15, 11, kCur),
                               Num("TYPE", 26, 4, 0, kCur), Amt("AMOUNT", 30, kCur)};
// Records 84, 85, 88: one amount of a payer, of the holder or of a dependant.
constexpr FieldLayout k84[] = {Flag("HOLDER", 14),   Txt("I1_8", 15, 11),
                               Num("TYPE", 26, 4),   Punct("I1_3", 30, 14),
                               Conv("I1_2", 44, 60), Amt("AMOUNT", 104, kCent)};
// Like record 84 up to the name, then I1_18 is kCent and four kCur amounts follow. This record's
// minimum length is 168.
constexpr FieldLayout k85[] = {Flag("HOLDER", 14),      Txt("I1_8", 15, 11),
                               Num("TYPE", 26, 4),      Punct("I1_3", 30, 14),
                               Conv("I1_2", 44, 60),    Amt("I1_18", 104, kCent),
                               Amt("I1_7", 117, kCur),  Amt("I1_5", 130, kCur),
                               Amt("I1_39", 143, kCur), Amt("I1_6", 156, kCur)};
// All kCur. I1_35 is a 50-byte converted text after the amount.
constexpr FieldLayout k86[] = {Flag("HOLDER", 14, kCur),    Txt("I1_8", 15, 11, kCur),
                               Num("TYPE", 26, 4, 0, kCur), Punct("I1_3", 30, 14, kCur),
                               Conv("I1_2", 44, 60, kCur),  Amt("I1_9", 104, kCur),
                               Conv("I1_35", 117, 50, kCur)};
// Two amounts after a four-digit type, all kCur.
constexpr FieldLayout k87[] = {Num("TYPE", 14, 4, 0, kCur), Amt("INFORMED", 18, kCur),
                               Amt("CARRIED", 31, kCur)};
// Record 86's shape with I1_34 in place of I1_9 at 104.
constexpr FieldLayout k89[] = {Flag("HOLDER", 14, kCur),    Txt("I1_8", 15, 11, kCur),
                               Num("TYPE", 26, 4, 0, kCur), Punct("I1_3", 30, 14, kCur),
                               Conv("I1_2", 44, 60, kCur),  Amt("I1_34", 104, kCur),
                               Conv("I1_35", 117, 50, kCur)};
// The same I6 names as record 26, all kCur and at different positions.
constexpr FieldLayout k90[] = {Num("I6_3", 14, 2, 0, kCur), Punct("I6_2", 16, 14, kCur),
                               Conv("I6_1", 30, 50, kCur), Amt("I6_4", 90, kCur),
                               Amt("I6_5", 103, kCur)};
// Records 91 and 92: donations to the funds of children and of the elderly.
constexpr FieldLayout k91[] = {Flag("KIND", 14, kCur), Txt("STATE", 15, 2, kCur),
                               Txt("MUNICIPALITY", 17, 40, kCur), Amt("I6_4", 57, kCur),
                               Punct("I6_2", 70, 14, kCur)};

// ---- Carnê-leão export file
constexpr FieldLayout kLeao01[] = {Txt("CPF", 21, 11), Conv("NOMECONTR", 32, 53),
                                   Txt("CDPRO", 92, 3), Txt("REGPROF", 96, 17)};
constexpr FieldLayout kLeao02[] = {Amt("RENT", 31), Amt("OTHER", 44), Amt("ABROAD", 57),
                                   Amt("INSS", 70), Amt("BOOK", 109), Amt("PAID", 148)};
// "03" with the month at 3-4 (day 1) ...
constexpr FieldLayout kLeao03[] = {Month("MONTH", 3), Txt("I1_3", 13, 11), Txt("I1_40", 24, 11),
                                   Amt("AMOUNT", 35)};
// ... and, when position 3 is a letter, with the day at 4-5 and the month at 6-7.
constexpr FieldLayout kLeao03Day[] = {Num("DAY", 4, 2), Month("MONTH", 6), Txt("I1_3", 16, 11),
                                      Txt("I1_40", 27, 11), Amt("AMOUNT", 38)};

// ---- Receipt complement
constexpr FieldLayout kRC[] = {Dt("DENTREGA", 17)};
// DATE is yyyymmdd, braced since no helper builds kDateYmd. FINE is 14 digits with two decimals,
// ending at 153, which sets this type's minimum length.
constexpr FieldLayout kNC[] = {Num("COUNT", 3, 3),
                               {"DATE", 130, 8, K::kDateYmd, 0, P::kRead},
                               Num("MONTHS", 138, 2),
                               Num("FINE", 140, 14, 2)};
// Five adjacent fields from 3 to 20. DATE is ddmmyyyy, so the record needs 20 bytes.
constexpr FieldLayout kVC[] = {Txt("PENDING", 3, 5), Num("NRETIF", 8, 3), Flag("DEBT", 11),
                               Dt("DATE", 12), Flag("REFUND", 20)};

// ---- Rural cash-book file
constexpr FieldLayout kBook01[] = {Txt("CPF", 3, 11), Conv("NOMECONTR", 14, 53)};
// An entry: its date, receipt ("1") or expense ("2"), description and amount.
constexpr FieldLayout kBook03[] = {Num("DAY", 4, 2),   Month("MONTH", 6), Num("YEAR", 8, 4),
                                   Flag("KIND", 12),   Conv("DESCR", 20, 41),
                                   Amt("VALOR", 275)};
// A month's totals, the month a letter (A January .. L December). The
// advances are at 43-55 and 56-68 in a backup, at 30-42 and 43-55 in an export.
constexpr FieldLayout kBook04[] = {Flag("LETTER", 3), Amt("RECEIPTS", 4), Amt("EXPENSES", 17),
                                   Amt("AT30", 30),    Amt("AT43", 43),    Amt("AT56", 56)};
// The four fields end with UF_IMR at 91..92, the minimum length Other computes.
constexpr FieldLayout kBook07[] = {Txt("INSCR_ES", 3, 14), Txt("I2R_03", 23, 8),
                                   Conv("I2R_01", 31, 60), Txt("UF_IMR", 91, 2)};

// An empty field list: types listed with it are recognised and passed over. Decl still requires 13
// bytes, so the CPF position is present.
constexpr std::span<const FieldLayout> kNone;

// The minimum line length is the furthest field end, never below 13 (the CPF at 3-13), raised to
// `min_length` when that is larger. For example, record 23's AMOUNT at 18..30 gives 30, and T9
// with no fields and 449 gives 449.
constexpr RecordLayout Decl(std::string_view type, std::span<const FieldLayout> fields,
                            int min_length = 0) {
  // Start at the CPF's last byte so a record with no fields, or only fields before 13, still
  // requires the CPF.
  int end = 13;
  // The order of `fields` does not matter: each field's end is compared with the running maximum.
  for (const FieldLayout& f : fields)
    end = f.start + f.length - 1 > end ? f.start + f.length - 1 : end;
  // Declaration records always carry the CPF at 3-13, so has_cpf is true.
  return {type, FileKind::kDeclaration, min_length > end ? min_length : end, true, fields};
}
// Records of the other files, and the declaration header, where no CPF sits at 3-13. The minimum
// length is the furthest field end, or 2 for the type alone. For example, kLeao02's PAID at
// 148..160 gives 160, and kHeader's RECIBO_ANT at 204..213 gives 213.
constexpr RecordLayout Other(FileKind file, std::string_view type,
                             std::span<const FieldLayout> fields) {
  // Start at the type's two bytes: an empty field list still needs the type.
  int end = 2;
  for (const FieldLayout& f : fields)
    end = f.start + f.length - 1 > end ? f.start + f.length - 1 : end;
  // has_cpf is false even for kHeader, whose CPF is read as a field at 22.
  return {type, file, end, false, fields};
}

// The end record is checked whole (its counters run to 449), so that a file cut
// inside its last line is told from a complete one.
constexpr int kEndRecordLength = 449;

// The lookup table behind FindLayout, keyed by file kind and type. The same type string ("01",
// "03") appears under several file kinds, so both must match. "03d" is an extra key for the
// day-first form of Leão record 03. Types 88 and 92 share k84 and k91 with 84 and 91. No (file,
// type) pair repeats.
const RecordLayout kLayouts[] = {
    Other(FileKind::kDeclaration, "IR", kHeader),
    Decl("16", k16),
    Decl("17", k17),
    Decl("18", k18),
    Decl("19", k19),
    Decl("20", k20),
    Decl("21", k21),
    Decl("22", k22),
    Decl("23", k23),
    Decl("24", kNone),
    Decl("25", k25),
    Decl("26", k26),
    Decl("27", k27),
    Decl("28", k28),
    Decl("30", k30),
    Decl("32", k32),
    Decl("34", k34),
    Decl("35", k35),
    Decl("38", k38),
    Decl("39", k39),
    Decl("40", k40),
    Decl("41", kNone),
    Decl("42", k42),
    Decl("43", kNone),
    Decl("44", kNone),
    Decl("45", k45),
    Decl("46", kNone),
    Decl("47", k47),
    Decl("48", kNone),
    Decl("49", k49),
    Decl("50", k50),
    Decl("51", k51),
    Decl("52", k52),
    Decl("53", k53),
    Decl("54", k54),
    Decl("55", k55),
    Decl("56", k56),
    Decl("58", k58),
    Decl("59", k59),
    Decl("60", kNone),
    Decl("61", k61),
    Decl("62", k62),
    Decl("63", k63),
    Decl("64", k64),
    Decl("65", k65),
    Decl("66", k66),
    Decl("67", kNone),
    Decl("68", kNone),
    Decl("69", kNone),
    Decl("70", k70),
    Decl("71", k71),
    Decl("72", k72),
    Decl("73", k73),
    Decl("74", k74),
    Decl("75", kNone),
    Decl("80", k80),
    Decl("81", k81),
    Decl("83", k83),
    Decl("84", k84),
    Decl("85", k85),
    Decl("86", k86),
    Decl("87", k87),
    Decl("88", k84),
    Decl("89", k89),
    Decl("90", k90),
    Decl("91", k91),
    Decl("92", k91),
    Decl("T9", kNone, kEndRecordLength),
    Other(FileKind::kLeao, "01", kLeao01),
    Other(FileKind::kLeao, "02", kLeao02),
    Other(FileKind::kLeao, "03", kLeao03),
    Other(FileKind::kLeao, "03d", kLeao03Day),
    Other(FileKind::kReceipt, "RC", kRC),
    Other(FileKind::kReceipt, "NC", kNC),
    Other(FileKind::kReceipt, "VC", kVC),
    Other(FileKind::kRuralBook, "01", kBook01),
    Other(FileKind::kRuralBook, "03", kBook03),
    Other(FileKind::kRuralBook, "04", kBook04),
    Other(FileKind::kRuralBook, "07", kBook07),
};

}  // namespace

// A linear search by name that returns the first matching field of this layout, or nullptr when
// none has that name. The pointer refers into the static tables, so it stays valid.
const FieldLayout* RecordLayout::Find(std::string_view name) const {
  for (const FieldLayout& f : fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// A linear scan of kLayouts that compares file kind first, so "01" of a Leão file is not taken for
// a rural book's "01". Returns nullptr for an unknown pair.
const RecordLayout* FindLayout(FileKind file, std::string_view type) {
  for (const RecordLayout& l : kLayouts) {
    if (l.file == file && l.type == type) return &l;
  }
  return nullptr;
}

// A view over the static array. It stays valid for the program's lifetime and lists layouts in
// table order.
std::span<const RecordLayout> AllLayouts() { return kLayouts; }

}  // namespace dodu::import
