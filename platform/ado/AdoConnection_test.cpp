/*
 * Checks that a connection lists its data sets in the order they joined, leaves other clients out,
 * and can tell while it opens which data set asked for it. A derived connection notes the
 * Opening() flags from inside DoConnect, and the test reads those notes after a data set's Open
 * has brought the connection up.
 */
#include "ADODataSet.h"
#include "AdoConnectionString.h"
#include "ClassesErrors.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

WideString ConnectionStringOf(const WideString& File)
{
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QuoteConnectionStringValue(File);
}

// Watches which data sets are opening while the connection comes up.
class TWatchingConnection : public TADOConnection {
public:
    using TADOConnection::TADOConnection;
    std::vector<bool> OpeningAtConnect;

protected:
    void DoConnect() override
    {
        // The base opens first; the flags are then read while the data set's own Open is still
        // under way.
        TADOConnection::DoConnect();
        for (int i = 0; i < DataSetCount(); ++i)
            OpeningAtConnect.push_back(DataSets(i)->Opening());
    }
};

} // namespace

TEST(AdoConnectionTest, ListsItsDataSetsAndTellsWhichOneIsOpening)
{
    TTempFolder folder;
    const WideString file = folder.WideFile("c.zel");
    TJetEngine::Create(file, u"");
    TWatchingConnection connection(nullptr);
    connection.SetConnectionString(ConnectionStringOf(file));
    {
        TADODataSet first(nullptr), second(nullptr);
        first.SetConnection(&connection);
        second.SetConnection(&connection);
        struct : TADOConnectionClient {
            void ConnectionClosing() override {}
        } otherClient;
        connection.AddClient(&otherClient); // not a data set: not listed
        ASSERT_EQ(connection.DataSetCount(), 2);
        EXPECT_EQ(connection.DataSets(0), &first);
        EXPECT_EQ(connection.DataSets(1), &second);
        EXPECT_THROW(connection.DataSets(2), EListError);

        second.SetCommandText(u"SELECT 1 AS One");
        second.Open(); // brings the connection up
        EXPECT_EQ(connection.OpeningAtConnect, (std::vector<bool>{false, true}));
        EXPECT_FALSE(second.Opening());

        connection.RemoveClient(&otherClient);
        // Taking the first data set away moves the second from index 1 to index 0.
        first.SetConnection(nullptr);
        ASSERT_EQ(connection.DataSetCount(), 1);
        EXPECT_EQ(connection.DataSets(0), &second);
    }
    // The data sets left the list when the block destroyed them; the connection is declared
    // outside so that it outlives them.
    EXPECT_EQ(connection.DataSetCount(), 0);
}
