// The tax code field's look and what it stores, for a typed, a card and a computed code.
#include "personnel/tax_code_entry.h"

#include <gtest/gtest.h>

namespace {

const QString kTaxComputed = QStringLiteral("RSSMRA80A01H501U");
const QString kTaxOther = QStringLiteral("RSSMRA85T10A562S");   // valid, not the computed one
// Only the last letter differs from the computed code, so nothing but the check character can tell
// the two apart.
const QString kTaxBroken = QStringLiteral("RSSMRA80A01H501V");  // wrong check character

} // namespace

TEST(TaxCodeEntry, TheLookFollowsWhereTheCodeComesFrom)
{
    const QString source = QStringLiteral("surname, name, gender, date and place of birth");
    const QString card = QStringLiteral("photo of the health card");
    // The stored, computed and card codes are the input, and the members from "automatic" on are
    // the expected look.
    struct Case {
        const char* what;
        QString stored;
        std::optional<QString> computed;
        QString card;
        bool automatic;
        QString source;
        bool offerAutomatic;
        QString note;
        QString shown;
        // A stored code equal to the card's counts as automatic even when another code could be
        // computed, and it gets no note even when it fails the check. A stored code equal to the
        // computed one looks the same as nothing stored. Any other stored code is typed, and going
        // back to automatic is offered only when there is a computed code to go back to.
        QString identity;
    } cases[] = {
        {"nothing stored: the computed code", "", kTaxComputed, "", true, source, false, "", kTaxComputed, "taxCode-" + kTaxComputed},
        {"the computed code stored", kTaxComputed, kTaxComputed, "", true, source, false, "", kTaxComputed, "taxCode-" + kTaxComputed},
        {"another valid code typed", kTaxOther, kTaxComputed, "", false, "", true, "", kTaxOther, "taxCode-" + kTaxOther},
        {"a code that fails the check", kTaxBroken, kTaxComputed, "", false, "", true, "This code does not pass the check", kTaxBroken,
         "taxCode-" + kTaxBroken},
        {"the card's code wins over the computed one", kTaxOther, kTaxComputed, kTaxOther, true, card, false, "", kTaxOther, "taxCode-" + kTaxOther},
        {"the card's code, nothing computable", kTaxBroken, std::nullopt, kTaxBroken, true, card, false, "", kTaxBroken, "taxCode-" + kTaxBroken},
        {"nothing at all", "", std::nullopt, "", false, "", false,
         "Filled in automatically once name, gender, date and place of birth are set", "", "taxCode-"},
        {"typed without data to compute", kTaxBroken, std::nullopt, "", false, "", false, "This code does not pass the check", kTaxBroken,
         "taxCode-" + kTaxBroken},
        {"typed and valid without data to compute", kTaxOther, std::nullopt, kTaxComputed, false, "", false, "", kTaxOther, "taxCode-" + kTaxOther},
    };
    for (const Case& c : cases) {
        const TaxCodeEntry::Look look = TaxCodeEntry::look(c.stored, c.computed, c.card);
        EXPECT_EQ(look.automatic, c.automatic) << c.what;
        EXPECT_EQ(look.source, c.source) << c.what;
        EXPECT_EQ(look.offerAutomatic, c.offerAutomatic) << c.what;
        EXPECT_EQ(look.note, c.note) << c.what;
        EXPECT_EQ(look.shown, c.shown) << c.what;
        // The identity is built from the code shown, not the one stored: with nothing stored it
        // still carries the computed code, so it changes exactly when the visible text does.
        EXPECT_EQ(look.identity, c.identity) << c.what;
    }
}

TEST(TaxCodeEntry, TypingTheComputedCodeStoresNothing)
{
    // Blanks are removed inside the code too and letters are raised before comparing. A match
    // gives null, so the field keeps following the computed code when the person's data change.
    EXPECT_TRUE(TaxCodeEntry::toStore(" rssmra 80a01 h501u ", kTaxComputed).is_null()) << "any case, with blanks";
    EXPECT_TRUE(TaxCodeEntry::toStore("   ", kTaxComputed).is_null());
    // A different code is stored in its cleaned form, without blanks and in upper case.
    EXPECT_EQ(TaxCodeEntry::toStore(" rssmra85t10 a562s", kTaxComputed), toJson(kTaxOther));
    EXPECT_EQ(TaxCodeEntry::toStore("abc", std::nullopt), toJson(QStringLiteral("ABC"))) << "stored as typed, checked or not";
    // Empty input gives null whether or not a code can be computed.
    EXPECT_TRUE(TaxCodeEntry::toStore("", std::nullopt).is_null());
}
