/*
 * Judges whether an asset's details are filled in enough for its kind, and numbers its properties.
 * KindOfAsset derives the kind from the asset code and the type value. MarkOfDetails checks the
 * fields that kind needs and answers "S" when they are complete, or a missing mark "P" or "N",
 * sometimes with a message. NumberProperties gives each live record without a property number the
 * next number past the largest.
 */
#include "entry/internal/assets_details.h"

#include <algorithm>

#include "core/codepage.h"
#include "entry/record_write.h"
#include "store/record_values.h"

namespace dodu::entry {
namespace {

// A text field counts as filled when it is not blank after stripping, a number when it is not
// zero, and a date when it is not blank.
bool Has(const store::Record& r, std::string_view f) { return !store::StrippedOr(r, f).empty(); }

bool HasNumber(const store::Record& r, std::string_view f) {
  return !store::NumberOr(r, f).IsZero();
}

bool HasDate(const store::Record& r, std::string_view f) {
  return !store::DateOr(r, f).IsBlank();
}

bool HasAddress(const store::Record& r) {
  return Has(r, "ENDEIMO") && Has(r, "NUMIMO") && Has(r, "BAIRIMO") && Has(r, "MUNICIMO") &&
         HasNumber(r, "AREAIMO") && Has(r, "UNIDADE");
}

// A complete record always gets "S" with no message. Messages are converted to code page 850 only
// for an incomplete record.
DetailsMark Mark(bool complete, const char* missing_mark, std::vector<std::string> message = {}) {
  if (complete) return {"S", {}};
  for (std::string& l : message) l = core::Cp850(l);
  return {missing_mark, std::move(message)};
}

}  // namespace

AssetKind KindOfAsset(int code, int tipo) {
  if (IsPropertyCode(code)) return AssetKind::kProperty;
  // A tipo of 2 to 7 is cast straight to AssetKind, so these values must equal the enum's. Any
  // other tipo with a non-property code gives kNone.
  if (tipo >= 2 && tipo <= 7) return static_cast<AssetKind>(tipo);
  return AssetKind::kNone;
}

DetailsMark MarkOfDetails(AssetKind kind, int code, const store::Record& r) {
  // An I7_7 of "S" switches the checks to the fields used for assets abroad.
  const bool abroad = store::StrippedOr(r, "I7_7") == "S";
  switch (kind) {
    case AssetKind::kProperty: {
      // Every property needs the full address. Abroad it also needs LIVRORG and the date; code 14
      // needs REG_NIRF and the date; code 16 only the date; code 17 nothing more; any other code
      // the date and REG_IPTU.
      bool complete = HasAddress(r);
      if (abroad) {
        complete = complete && Has(r, "LIVRORG") && HasDate(r, "DATA_IMO");
      } else if (code == 14) {
        complete = complete && Has(r, "REG_NIRF") && HasDate(r, "DATA_IMO");
      } else if (code == 16) {
        complete = complete && HasDate(r, "DATA_IMO");
      } else if (code != 17) {
        complete = complete && HasDate(r, "DATA_IMO") && Has(r, "REG_IPTU");
      }
      return Mark(complete, "P");
    }
    case AssetKind::kNone:
      return {"S", {}};
    case AssetKind::kVehicle:
      return Mark(Has(r, abroad ? "REG_AVI" : "RENAVAM"), "N");
    case AssetKind::kAircraft:
      return Mark(Has(r, "REG_AVI"), "N");
    case AssetKind::kBoat:
      return Mark(Has(r, "REG_BAR"), "N");
    case AssetKind::kBankAccount: {
      const bool complete =
          Has(r, "AGENCBAN") && Has(r, "CONTABAN") && (abroad || Has(r, "NROBANCO"));
      return Mark(complete, "P", {"Preencha corretamente as Informações Bancarias"});
    }
    case AssetKind::kCompany:
      if (abroad) return Mark(Has(r, "REG_AVI"), "N");
      return Mark(Has(r, "CPF_CNPJ"), "N", {"Preencher o CNPJ é obrigatório!"});
    case AssetKind::kPersonOrCompany:
      return Mark(Has(r, "CPF_CNPJ"), "N", {"Preencher o CPF ou CNPJ é obrigatório!"});
  }
  return {"S", {}};
}

Status NumberProperties(EntryContext& ec, store::WorkArea& area) {
  store::Table& t = area.table();
  int64_t largest = 0;
  std::vector<store::RecNo> without;
  // A record whose I7_6 cannot be read stops the scan before anything is written.
  DODU_RETURN_IF_ERROR(store::ForEachLive(t, [&](store::RecNo i, const store::Record& r) -> Status {
    DODU_ASSIGN_OR_RETURN(core::Decimal v, r.GetNumber("I7_6"));
    if (v.IsZero()) {
      without.push_back(i);
    } else {
      largest = std::max(largest, v.ToScaled(0));
    }
    return Status::Ok();
  }));
  // Numbers go out in record order past the largest: with largest 4 and two records without a
  // number, these get 5 and 6. When no record has a number, the first gets 1.
  for (store::RecNo n : without) {
    ++largest;
    DODU_RETURN_IF_ERROR(WriteField(ec, area, n, "I7_6", core::Decimal::FromInt(largest)));
  }
  return Status::Ok();
}

}  // namespace dodu::entry
