#include "core/model/ViewState.h"

#include "core/model/EngineCommands.h"
#include "core/model/EngineReplies.h"
#include "core/model/ModelHost.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"

#include <algorithm>

namespace core {

namespace {

// Offer keys are never given twice while the program runs, not even across a reset of its state.
int nextOfferId = 1;

ViewCache& views()
{
    return model().Views;
}

ItemOffer* offerOf(int id)
{
    for (ItemOffer& offer : views().ItemOffers) {
        if (offer.Id == id)
            return &offer;
    }
    return nullptr;
}

} // namespace

void ClearShownElements()
{
    views().OptionButtons.clear();
    views().ItemCounts.clear();
    ++views().ShownGeneration;
}

ShownOptionButton AddShownOptionButton(qint16 controlIx, const QString& controlName, qint16 itemIx)
{
    ShownOptionButton button;
    button.ControlIx = controlIx;
    button.ItemIx = itemIx;
    // The name, a TAB and the number: the tag is sent as it stands.
    button.Tag = controlName + u'\t' + NumText(qint64(itemIx));
    views().OptionButtons.push_back(button);
    return button;
}

void AddShownItemCount(const QString& name)
{
    views().ItemCounts.push_back(ShownItemCount{name, 0});
}

bool ReadOptionButtonStates()
{
    const int generation = views().ShownGeneration;
    for (size_t b = 0; b < views().OptionButtons.size(); ++b) {
        const QString command = QStringLiteral("BEviewItemsByIndexGet ") + views().OptionButtons[b].Tag;
        qint16 state = 0;
        bool read = ReadItemState(CallEngine(command), &state);
        if (!read) {
            // Asked once more after the messages waiting meanwhile.
            LetMessagesRun();
            if (views().ShownGeneration != generation)
                return false;
            read = ReadItemState(CallEngine(command), &state);
        }
        ShownOptionButton& button = views().OptionButtons[b];
        button.StateRead = read;
        if (read)
            button.State = state;
    }
    return true;
}

void ReadItemCounts()
{
    for (ShownItemCount& count : views().ItemCounts)
        count.Count = EngineItemCount(count.Name);
}

int OpenItemOffer(qint16 m)
{
    ItemOffer offer;
    offer.Id = nextOfferId++;
    offer.ModelControlIx = m;
    views().ItemOffers.push_back(offer);
    return offer.Id;
}

void CloseItemOffer(int id)
{
    std::vector<ItemOffer>& offers = views().ItemOffers;
    offers.erase(std::remove_if(offers.begin(), offers.end(), [id](const ItemOffer& offer) { return offer.Id == id; }),
                 offers.end());
}

const ItemOffer* FindItemOffer(int id)
{
    return offerOf(id);
}

void ReadItemOffer(int id)
{
    ItemOffer* offer = offerOf(id);
    if (!offer || offer->ModelControlIx < 0 || offer->ModelControlIx >= model().ModelControlCount)
        return;
    const ModelControl& control = model().ModelControls[size_t(offer->ModelControlIx)];
    offer->Count = EngineItemCount(control.Name);
    offer->ItemNos.clear();
    offer->States.clear();
    offer->ItemNos.reserve(size_t(std::max<qint16>(offer->Count, 0)));
    offer->States.reserve(size_t(std::max<qint16>(offer->Count, 0)));
    QStringView first, second;
    for (int from = 0, to = ItemPage; from <= control.ItemTotal; from = to + 1, to += ItemPage) {
        const QString reply = CallEngine(QStringLiteral("BEviewItemsGet ") + control.Name + u' ' + NumText(qint64(from))
                                         + u' ' + NumText(qint64(to)));
        forEachReplyLine(reply, [&](QStringView line) {
            leadingFields(line.trimmed(), &first, &second);
            offer->ItemNos.push_back(RoundToInt16(TextNum(first)));
            offer->States.push_back(RoundToInt16(TextNum(second)));
        });
    }
    offer->Read = true;
}

void ReadItemOffers()
{
    // By key, in turn: nothing here yields, but an offer read is never held by reference.
    std::vector<int> ids;
    for (const ItemOffer& offer : views().ItemOffers)
        ids.push_back(offer.Id);
    for (const int id : ids)
        ReadItemOffer(id);
}

QString ItemStateReply(const QString& controlName, qint16 item)
{
    return CallEngine(ItemStateCommand(controlName, item));
}

} // namespace core
