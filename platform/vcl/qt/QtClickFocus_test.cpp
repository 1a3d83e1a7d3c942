// A click on a tool bar, on one of its buttons or beside them, leaves the
// focus and the selection in the edit the buttons act on.
#include "ComCtrls.h"

#include "Buttons.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

TEST(QtClickFocus, AClickOnAToolBarLeavesTheFocusAndSelectionInTheEdit)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 200);
    auto* Bar = new TToolBar(&Form);
    Bar->SetParent(&Form);
    Bar->SetAlign(alTop);
    auto* Button = new TSpeedButton(&Form);
    Button->SetParent(Bar);
    Button->SetBounds(0, 0, 30, 26);
    auto* Edit = new TCustomEdit(&Form);
    Edit->SetParent(&Form);
    Edit->SetBounds(10, 60, 200, 24);
    Edit->SetText(u"hello world");
    Form.Show();
    Application()->ProcessMessages();
    Edit->SetFocus();
    // Selects "world", the 5 characters from index 6 of "hello world".
    Edit->SetSelStart(6);
    Edit->SetSelLength(5);
    Application()->ProcessMessages();
    auto* Native = reinterpret_cast<QWidget*>(Edit->Handle());
    // Without the focus here at the start, the checks after the clicks would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), Native);

    // Recorded during the click, as a selection lost and then restored would pass the later
    // checks; -1 remains if the click never arrives.
    int SelectedOnClick = -1;
    Button->OnClick = [&](TObject*) { SelectedOnClick = Edit->SelLength(); };
    QWidget* Top = reinterpret_cast<QWidget*>(Form.Handle())->window();
    QWidget* BarWidget = reinterpret_cast<QWidget*>(Bar->Handle());
    // The button covers x 0 to 30 and y 0 to 26 of the bar, so (15, 13) is its middle and x = 200
    // lies well past it.
    const struct {
        const char* Name;
        QPoint At; // in the bar
    } Clicks[] = {{"on the button", QPoint(15, 13)}, {"beside the buttons", QPoint(200, 13)}};
    for (const auto& Click : Clicks) {
        // The click goes to the native window, as a real one does, because the focus filter acts
        // on window events; hence the position is mapped from the bar to the top-level widget.
        QTest::mouseClick(Top->windowHandle(), Qt::LeftButton, {}, BarWidget->mapTo(Top, Click.At));
        Application()->ProcessMessages();
        EXPECT_EQ(QApplication::focusWidget(), Native) << Click.Name;
        EXPECT_EQ(Edit->SelLength(), 5) << Click.Name;
    }
    EXPECT_EQ(SelectedOnClick, 5) << "the button's click sees the edit's selection";
}
