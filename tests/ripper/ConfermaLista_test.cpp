/*
 * Tests the TFormConfermaLista chooser, whose Execute lists entries as radio buttons or check
 * boxes and returns the checked entries on confirm, or null on cancel, close or Escape. Each test
 * schedules the user's actions on a zero-delay timer, which fires only once Execute is waiting,
 * while a second timer closes the form after five seconds if an action failed. The fixture writes
 * an English language file so the button captions can be checked, and resets the language on
 * destruction.
 */
#include "ripper/ConfermaLista.h"

#include "Support/core/LanguageTestFixture.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

QStringList Texts(const TStrings& list)
{
    return list.ToStringList();
}

// Keys reach the window's shortcuts only while it is active.
void PressKey(TFormConfermaLista& form, Qt::Key key)
{
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, GenerousWaitMs));
    QTest::keyClick(form.CheckLista, key);
}

// Runs the chooser with the user's actions done once it is on screen.
class ConfermaListaTest : public LanguageTest {
protected:
    ConfermaListaTest()
    {
        WriteLanguage(QStringLiteral("English.lng"),
                      QByteArray("FormConfermaLista.BtnConferma.Caption=Confirm\r\n"
                                 "FormConfermaLista.BtnAnnulla.Caption=Cancel\r\n"));
        SetCurrentLanguage(QStringLiteral("English"));
        entries.AddStrings(QStringList{QStringLiteral("rock 11111111 A / One"), QStringLiteral("jazz 22222222 B / Two"),
                                       QStringLiteral("misc 33333333 C / Three")});
    }
    ~ConfermaListaTest() override { SetCurrentLanguage(QString()); }

    // Runs the chooser and reports its caption and whether the form freed itself after closing.
    std::unique_ptr<TStringList> Choose(bool radio, const std::function<void(TFormConfermaLista&)>& user)
    {
        EXPECT_TRUE(CreateFormConfermaLista());
        QPointer<TFormConfermaLista> form = FormConfermaLista;
        // With the form as context, the timer is dropped if the form is deleted first.
        QTimer::singleShot(0, form, [form, user] {
            ASSERT_TRUE(form->isVisible());
            user(*form);
        });
        // A user action that failed must not leave the test waiting.
        QTimer::singleShot(5000, form, [form] { form->close(); });
        auto chosen = form->Execute(QStringLiteral("Matches"), entries, radio);
        // The QPointer is null if the form was deleted while Execute ran, so the caption is read
        // only when it still exists.
        seenCaption = form ? form->Caption() : QString();
        // Flushes pending deleteLater calls, so freedOnClose tells whether closing scheduled the
        // form's deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        freedOnClose = form.isNull();
        return chosen;
    }

    TStringList entries;
    QString seenCaption;
    bool freedOnClose = false;
};

TEST_F(ConfermaListaTest, RadioButtonsConfirmOneEntry)
{
    auto chosen = Choose(true, [this](TFormConfermaLista& form) {
        EXPECT_EQ(form.CheckLista->CheckKind(), ckRadioButtons);
        EXPECT_EQ(Texts(form.CheckLista->Items()), Texts(entries));
        EXPECT_EQ(form.BtnConferma->Caption(), QStringLiteral("Confirm"));
        EXPECT_EQ(form.BtnAnnulla->Caption(), QStringLiteral("Cancel"));
        form.CheckLista->SetChecked(0, true);
        // With radio buttons, checking a second entry unchecks the first, so only the third is
        // returned.
        form.CheckLista->SetChecked(2, true);
        form.BtnConferma->click();
    });
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(Texts(*chosen), QStringList{entries[2]});
    EXPECT_EQ(seenCaption, QStringLiteral("Matches"));
    EXPECT_TRUE(freedOnClose);
}

TEST_F(ConfermaListaTest, CheckBoxesConfirmEveryMarkedEntryInListOrder)
{
    auto chosen = Choose(false, [](TFormConfermaLista& form) {
        EXPECT_EQ(form.CheckLista->CheckKind(), ckCheckBoxes);
        // Check boxes return entries in list order, not in the order they were checked.
        form.CheckLista->SetChecked(2, true);
        form.CheckLista->SetChecked(0, true);
        form.BtnConferma->click();
    });
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(Texts(*chosen), (QStringList{entries[0], entries[2]}));
}

TEST_F(ConfermaListaTest, EnterConfirms)
{
    auto chosen = Choose(true, [](TFormConfermaLista& form) {
        form.CheckLista->SetChecked(1, true);
        PressKey(form, Qt::Key_Return);
    });
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(Texts(*chosen), QStringList{entries[1]});
}

TEST_F(ConfermaListaTest, ConfirmingNothingGivesAnEmptyList)
{
    // Confirming with nothing checked gives an empty list, which differs from the null of
    // cancelling.
    auto chosen = Choose(true, [](TFormConfermaLista& form) { form.BtnConferma->click(); });
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Count(), 0);
}

TEST_F(ConfermaListaTest, CancellingOrClosingGivesNothing)
{
    const std::function<void(TFormConfermaLista&)> ways[] = {
        [](TFormConfermaLista& form) {
            form.CheckLista->SetChecked(1, true);
            form.BtnAnnulla->click();
        },
        [](TFormConfermaLista& form) {
            form.CheckLista->SetChecked(1, true);
            form.close();
        },
        [](TFormConfermaLista& form) {
            form.CheckLista->SetChecked(1, true);
            PressKey(form, Qt::Key_Escape);
        },
    };
    // Each way returns null even with an entry checked, and the form is freed every time.
    for (const auto& way : ways) {
        EXPECT_EQ(Choose(true, way), nullptr);
        EXPECT_TRUE(freedOnClose);
    }
}

} // namespace
