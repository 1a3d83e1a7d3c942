// The user's side of the native tree view: what is done in the widget
// reaches the control's nodes and events.
#include "Forms.h"
#include "TreeViews.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

// The test acts on the Qt widget and then reads the control, so what it proves is the way from
// widget to node, not the reverse. The view is handed to the form as its owner, which is why
// nothing here deletes it.
TEST(QtTreeViews, CurrentItemExpansionAndLabelEditsInTheWidgetReachTheControl)
{
    auto Form = std::make_unique<TForm>(nullptr);
    auto* View = new TTreeView(Form.get());
    View->SetParent(Form.get());
    TTreeNode* Parent = View->Items()->Add(nullptr, u"Ελλάδα");
    TTreeNode* Child = View->Items()->AddChild(Parent, u"Κρήτη");
    std::vector<TTreeNode*> Changes;
    View->OnChange = [&](TObject*, TTreeNode* Node) { Changes.push_back(Node); };
    Form->Show();
    // The handle is the widget's own pointer; qobject_cast gives null for a widget of another
    // class, and the assertion stops the test there.
    auto* Widget = qobject_cast<QTreeWidget*>(reinterpret_cast<QWidget*>(View->Handle()));
    ASSERT_NE(Widget, nullptr);
    QTreeWidgetItem* Top = Widget->topLevelItem(0);
    ASSERT_NE(Top, nullptr);
    EXPECT_EQ(Top->text(0), QString::fromUtf16(u"Ελλάδα"));

    Top->setExpanded(true);
    EXPECT_TRUE(Parent->Expanded());
    Widget->setCurrentItem(Top->child(0));
    EXPECT_EQ(View->Selected(), Child);
    // Changes has been collecting since before Show, so one entry also proves that neither showing
    // the form nor expanding Parent reported a change.
    EXPECT_EQ(Changes, std::vector<TTreeNode*>{Child});

    WideString Edited;
    TTreeNode* CancelledNode = nullptr;
    View->OnEdited = [&](TObject*, TTreeNode*, WideString& S) { Edited = S; };
    View->OnCancelEdit = [&](TObject*, TTreeNode* Node) { CancelledNode = Node; };
    // Runs one whole edit: opens the editor, types the same new text, and ends with Key. An ASSERT
    // that fails in here leaves the lambda, not the test.
    const auto EditWith = [&](int Key) {
        Child->EditText();
        auto* Editor = Widget->findChild<QLineEdit*>();
        ASSERT_NE(Editor, nullptr);
        Editor->setText(QString::fromUtf16(u"Κρήτη 日本"));
        QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
        QApplication::sendEvent(Editor, &Press);
        // The editor commits and goes through the event loop.
        QApplication::processEvents();
        // processEvents does not carry out deferred deletes, so they are sent by hand; otherwise
        // the next findChild could return the editor of the finished edit.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    EditWith(Qt::Key_Return);
    EXPECT_EQ(Edited, u"Κρήτη 日本");
    EXPECT_EQ(Child->Text(), u"Κρήτη 日本");
    EXPECT_EQ(Top->child(0)->text(0), QString::fromUtf16(u"Κρήτη 日本"));

    // Back to the short name, so that an Escape that wrongly committed the typed text would show
    // in the last check.
    Child->SetText(u"Κρήτη");
    EditWith(Qt::Key_Escape);
    EXPECT_EQ(CancelledNode, Child);
    EXPECT_EQ(Child->Text(), u"Κρήτη");
}

TEST(QtTreeViews, TheTopItemCanBeSetByScrolling)
{
    auto Form = std::make_unique<TForm>(nullptr);
    auto* View = new TTreeView(Form.get());
    View->SetParent(Form.get());
    // A height of 100 is too little for 50 rows, so the view has to scroll; node 30 can reach the
    // top because 19 more follow it.
    View->SetBounds(0, 0, 200, 100);
    std::vector<TTreeNode*> Nodes;
    // The letters repeat after 26 nodes (0 and 26 are both "Node A"), so the checks compare node
    // pointers, not texts.
    for (int I = 0; I < 50; ++I)
        Nodes.push_back(View->Items()->Add(nullptr, u"Node " + WideString(1, static_cast<char16_t>(u'A' + I % 26))));
    Form->Show();
    QApplication::processEvents();
    EXPECT_EQ(View->TopItem(), Nodes[0]);
    View->SetTopItem(Nodes[30]);
    QApplication::processEvents();
    EXPECT_EQ(View->TopItem(), Nodes[30]);
}
