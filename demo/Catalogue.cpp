/*
 * Builds the demo's PC catalogue as one Catalogue value and supplies the lookups over it.
 * buildCatalogue fills windows, controls, rules and layout extras in turn; a positive scale then
 * resizes the priced classes and prunes the rules and item messages that lost an item. The parts
 * are tied together by text and position: rules and messages name a control and an item's first
 * value, placements name a control, and window numbers are positions in the window list. Item
 * values in turn line up by position with their control's view.
 */
#include "demo/Catalogue.h"

#include <QHash>
#include <QSet>

namespace demo {

// The result also indexes Item::values, because both lists share one order. In a priced control
// "Your_Cost" gives 4; in a criteria control, whose view has only two properties, it gives -1, so
// test the result before indexing with it.
int Control::viewIndex(const QString& prop) const
{
    for (int i = 0; i < view.size(); ++i)
        if (view[i].name == prop)
            return i;
    return -1;
}

// Compares the text in values[0], so a part number is passed as "500010", not as an integer. The
// match is exact, the first of two equal names wins, and an absent name costs a pass over the
// whole list.
int Control::itemIndex(const QString& itemName) const
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].name() == itemName)
            return i;
    return -1;
}

// The pointer leads into the controls vector itself. Don't keep it across a change to that vector
// or beyond the life of the Catalogue. An unknown name gives nullptr, which
// dropRulesOutsideCatalogue relies on.
const Control* Catalogue::control(const QString& name) const
{
    for (const Control& c : controls)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Goes by the priced flag and not by selectionTypeOf, and keeps the order of the control list. For
// the built catalogue that is Systems, Motherboards_Only, Cases, Memory.
QStringList Catalogue::pricedClasses() const
{
    QStringList names;
    for (const Control& c : controls)
        if (c.priced)
            names << c.name;
    return names;
}

// The type comes from the name alone, so renaming a control can change how it is selected.
// "Usage_MO" gives "MO", while "Motherboards_Only" matches no suffix and gives two blanks, the
// mark of a priced class.
QString selectionTypeOf(const QString& controlName)
{
    // Platform has no suffix to read, so it must be caught before the loop; otherwise it would
    // come out as two blanks, like a priced class.
    if (controlName == QLatin1String("Platform"))
        return QStringLiteral("SS");
    for (const char* end : {"_SS", "_MO", "_MA"})
        if (controlName.endsWith(QLatin1String(end)))
            return controlName.right(2);
    return QStringLiteral("  ");
}

namespace {

// What a priced product carries besides its rules.
struct Product {
    // Turned into decimal text by pricedItem and from then on the item's name, the string that
    // rules and item messages refer to.
    int partNo;
    // The text members are borrowed pointers. They need to stay valid only until pricedItem
    // returns, since it copies them into QStrings.
    const char* description;
    const char* vendor;
    const char* mpn;
    double cost;
    int availability;
    // Kept as text although the values are digits; the view likewise declares "Statu" with the
    // letter S.
    const char* status;
    const char* included;  // "#" separates lines
    const char* further;
    const char* sysInfo;
    const char* group;     // the data file's extra field
};

// The order here is a contract with pricedItem, which fills its values by position. Adding,
// removing or moving a property means making the same change there, or values land under the wrong
// name.
QList<ViewProp> pricedView()
{
    return {{"sName", u'N'},          {"description", u'S'}, {"VENDOR_NAME", u'S'},
            {"Manufacturer_Part_No", u'S'}, {"Your_Cost", u'f'}, {"Availability", u'N'},
            {"Statu", u'S'},          {"Incl_Opt", u'S'},    {"TRD", u'S'},
            {"SysInfo", u'S'}};
}

// Flattens a Product into text, one value for each property of pricedView and in the same order.
// launch and msgbox stay empty; addControls sets them afterwards on single items.
Item pricedItem(const Product& p)
{
    Item it;
    it.values = {QString::number(p.partNo),
                 QString::fromUtf8(p.description),
                 QString::fromUtf8(p.vendor),
                 QString::fromUtf8(p.mpn),
                 QString::number(p.cost, 'f', 2),
                 QString::number(p.availability),
                 QString::fromUtf8(p.status),
                 QString::fromUtf8(p.included),
                 QString::fromUtf8(p.further),
                 QString::fromUtf8(p.sysInfo)};
    // Stands outside values because the view has no property for it. Its single entry pairs by
    // position with the single name in jnsExtraFields, set in priced().
    it.jnsExtra = {QString::fromUtf8(p.group)};
    return it;
}

// Makes an unpriced control from code and text pairs. The code becomes values[0] and so the name
// used in rules. The caller must keep multi in step with the suffix in name, because
// selectionTypeOf reads only the suffix: false goes with _SS, true with _MO and _MA.
Control criteria(const QString& name, const QString& caption, const QString& file,
                 bool multi, bool showElim,
                 const QList<QPair<const char*, const char*>>& items)
{
    Control c;
    c.name = name;
    c.caption = caption;
    c.file = file;
    c.multiSelect = multi;
    c.showEliminated = showElim;
    // sName is text here, unlike in pricedView, because criteria codes such as "DESK" are not
    // numbers.
    c.view = {{"sName", u'S'}, {"description", u'S'}};
    for (const auto& [code, text] : items) {
        Item it;
        it.values = {QString::fromUtf8(code), QString::fromUtf8(text)};
        c.items << it;
    }
    return c;
}

// Sets the flag, view and extra field that belong together for a priced class. Code that handles
// priced controls, such as extendTo, counts on the items having the pricedView layout.
Control priced(const QString& name, const QString& caption, const QString& file,
               const QVector<Product>& products)
{
    Control c;
    c.name = name;
    c.caption = caption;
    c.file = file;
    // The view offers only the items still available: the item grid's "remaining" count and
    // the product counters follow the picks.
    c.showEliminated = false;
    c.priced = true;
    c.view = pricedView();
    c.jnsExtraFields = {"Product_Group"};
    for (const Product& p : products)
        c.items << pricedItem(p);
    return c;
}

// Generated products for benchmark catalogues: plausible and deterministic.
void extendTo(Control& c, int scale, int classDigit)
{
    // The picks below use % 8 for this array and % 10 for the next; changing the length of either
    // means changing its divisor too.
    static const char* vendors[] = {"Arvenna", "Brightwell", "Corvex", "Delmara",
                                    "Eskerfield", "Fenmoor", "Halvard", "Kestwick"};
    // Repeats weight the choice: "2" fills six of the ten slots, the other values one each.
    static const char* statuses[] = {"2", "2", "2", "1", "2", "4", "2", "3", "2", "9"};
    // base is the lowest price a generated item of the class can have; up to 899.99 is added to
    // it.
    struct Kind { const char* noun; const char* code; double base; };
    static const QHash<QString, Kind> kinds = {
        {"Systems", {"system", "SY", 900}},
        {"Motherboards_Only", {"motherboard", "MB", 150}},
        {"Cases", {"case", "CS", 70}},
        {"Memory", {"memory module", "MM", 40}},
    };
    // A priced class missing from the table still gets usable products, under the general noun and
    // code given here.
    const Kind kind = kinds.value(c.name, Kind{"product", "PR", 100});
    // Cuts from the end, so the hand-made items that survive keep their positions. The explicit
    // int is needed where size() returns a wider type than scale.
    c.items.resize(std::min<int>(c.items.size(), scale));
    for (int i = c.items.size(); i < scale; ++i) {
        // Unsigned arithmetic wraps by definition, which keeps the result repeatable. Different
        // shifts of h then feed the fields. For position 8, h is 4055616904, which picks vendor 5
        // (Fenmoor), availability 56 and status slot 3 ("1"); a system then costs 900 + 1.40 =
        // 901.40.
        const unsigned h = unsigned(i) * 2654435761u;
        const char* vendor = vendors[(h >> 8) % 8];
        Product p{};
        // Position 8 of Systems gives 5000008. Seven digits cannot meet the six-digit hand-made
        // numbers, and classes stay apart as long as positions remain below 1000000.
        p.partNo = classDigit * 1000000 + i;
        // desc and mpn must be named variables that outlive the pricedItem call below, because p
        // holds only pointers into their buffers. A temporary in their place would leave p
        // pointing at freed memory.
        const QByteArray desc = QByteArray(vendor) + " " + kind.noun + " model " +
                                QByteArray::number(1000 + i);
        const QByteArray mpn = QByteArray(kind.code) + "-" + QByteArray::number(10000 + i);
        p.description = desc.constData();
        p.vendor = vendor;
        p.mpn = mpn.constData();
        p.cost = kind.base + double((h >> 12) % 90000) / 100.0;
        p.availability = int((h >> 4) % 60);
        p.status = statuses[(h >> 16) % 10];
        p.included = "Manual#Warranty card";
        p.further = "Catalogue item";
        p.sysInfo = "See the maker's data sheet";
        p.group = "Extended range";
        c.items << pricedItem(p);
    }
}

// The order of appending fixes the window numbers: 0 criteria, 1 boards, 2 memory, 3 solutions.
// The parent of the memory window and the item messages in addLayoutExtras use these numbers, so
// inserting a window means renumbering both. Controls are named before addControls has created
// them; nothing is looked up at this point.
void addWindows(Catalogue& cat)
{
    Window criteria;
    criteria.caption = "System_Criteria";
    criteria.pictureBase = "win_criteria";
    criteria.places = {
        {"Platform", "ctrl7", 100, 50, 2700, 1100, "Platform"},
        {"Processor_SS", "ctrl7", 3000, 50, 3000, 1400, "Processor"},
        {"Usage_MO", "ctrl7", 6200, 50, 2800, 1400, "Used for"},
        {"Options_MA", "ctrl8", 100, 1100, 4400, 1900, "Options"},
        {"Systems", "ctrl3", 100, 2950, 4200, 550, "System solution"},
    };
    // After the text come top, then left, the reverse of the x, y order in places: this first
    // message sits 1200 down and 4800 across. Colours run blue, green, red, so 0x00E0FFFF is a
    // pale yellow and 0x00000080 a dark red.
    criteria.messages = {
        {"Pick a platform, a processor and what the system is for. The system solutions "
         "below follow your choices; eliminated systems are shown in grey.",
         1200, 4800, 4200, 1200, 0x00E0FFFF, 0x00000080, 9},
        {"A warning picture marks picks that contradict each other.",
         3000, 4600, 4400, 600, 0, 0, 8.25},
    };
    cat.windows << criteria;

    Window boards;
    boards.caption = "Motherboards_and_Cases";
    boards.pictureBase = "win_boards";
    // One control may be placed on several windows with a different kind and size. Platform is a
    // ctrl7 on the criteria window and a ctrl3 here, and both refer to the same Control by name.
    boards.places = {
        {"Motherboards_Only", "ctrl8", 100, 50, 5200, 2600, "Motherboards"},
        {"Cases", "ctrl7", 5500, 50, 3600, 1900, "Cases"},
        {"Platform", "ctrl3", 5500, 1600, 3600, 550, "Platform"},
    };
    boards.messages = {
        {"Motherboards and cases that do not fit the chosen processor and platform are "
         "eliminated.",
         1950, 100, 9000, 500, 0, 0x00800000, 9},
    };
    cat.windows << boards;

    Window memory;
    memory.caption = "Memory_Upgrade";
    memory.pictureBase = "win_memory";
    memory.parent = 0;  // shown under the criteria window in the configuration tree
    memory.places = {
        {"Memory", "ctrl7", 100, 50, 4600, 1800, "Memory"},
    };
    memory.messages = {
        {"Memory modules for the chosen system. Pick Custom memory configuration to start a "
         "memory configurator; it reads the part number of your system.",
         50, 4900, 4000, 1300, 0x00E0FFFF, 0, 9},
    };
    cat.windows << memory;

    Window solutions;
    solutions.caption = "Solutions";
    solutions.pictureBase = "win_solutions";
    // The priced pop-up boxes drawn last decide where the Solutions divider stands: the top row.
    solutions.places = {
        {"Systems", "ctrl3", 100, 1700, 4400, 550, "System solution"},
        {"Memory", "ctrl3", 4700, 1700, 4400, 550, "Memory"},
        {"Motherboards_Only", "ctrl3", 100, 700, 4400, 550, "Motherboards"},
        {"Cases", "ctrl3", 4700, 700, 4400, 550, "Cases"},
    };
    solutions.messages = {
        {"Press a drop button to open the item grid of a class.", 2100, 100, 9000, 400, 0, 0, 9},
        {"Click a row of the item grid for the product's status and included options.",
         2400, 100, 9000, 400, 0, 0, 9},
        {"Prices follow the last price update (Tools, Update Availability and Price).",
         2700, 100, 9000, 400, 0, 0x00000080, 9},
    };
    cat.windows << solutions;
}

// Control and item names entered here are the keys for addWindows, addRules and addLayoutExtras,
// so a renamed code has to be changed there as well. The order of the priced classes is the order
// pricedClasses reports.
void addControls(Catalogue& cat)
{
    cat.controls << criteria("Platform", "Platform", "platform", false, true,
                             {{"DESK", "Desktop"}, {"MINI", "Mini tower"}, {"TOWER", "Big tower"}});
    cat.controls << criteria("Processor_SS", "Processor", "processor", false, true,
                             {{"Z133", "Zephyr 133 MHz"},
                              {"Z166", "Zephyr 166 MHz"},
                              {"Z200", "Zephyr Pro 200 MHz"},
                              {"K233", "Kestrel 233 MHz"}});
    cat.controls << criteria("Usage_MO", "Used for", "usage", true, true,
                             {{"OFFICE", "Office work"},
                              {"GRAPH", "Graphics and design"},
                              {"MEDIA", "Multimedia and games"},
                              {"SERVER", "File server"}});
    cat.controls << criteria("Options_MA", "Options", "options", true, false,
                             {{"CD8", "CD-ROM drive 8x"},
                              {"SND", "16-bit sound card"},
                              {"MDM", "33.6 kbps modem"},
                              {"NET", "10/100 network card"},
                              {"TAPE", "Tape backup 4 GB"},
                              {"SCSI", "SCSI controller"}});

    Control systems = priced("Systems", "System solution", "systems", {
        {500010, "Arvenna Office Z133 desktop, 16 MB, 1.2 GB", "Arvenna", "AV-D133-16", 1189.00, 24, "2",
         "14-inch colour monitor#104-key keyboard#Two-button mouse", "Three years on-site service",
         "Zephyr 133 MHz#16 MB EDO memory#1.2 GB hard disk", "Office"},
        {500020, "Arvenna Office Z166 desktop, 16 MB, 1.6 GB", "Arvenna", "AV-D166-16", 1349.00, 12, "2",
         "15-inch colour monitor#104-key keyboard#Two-button mouse", "Three years on-site service",
         "Zephyr 166 MHz#16 MB EDO memory#1.6 GB hard disk", "Office"},
        {500030, "Brightwell Studio Z166 mini tower, 32 MB, 2.1 GB", "Brightwell", "BW-M166-32", 1695.00, 8, "1",
         "17-inch colour monitor#Keyboard#Mouse#Graphics card 4 MB", "One year return to base",
         "Zephyr 166 MHz#32 MB EDO memory#2.1 GB hard disk", "Studio"},
        {500040, "Brightwell Studio Z200 mini tower, 32 MB, 2.5 GB", "Brightwell", "BW-M200-32", 1989.00, 5, "2",
         "17-inch colour monitor#Keyboard#Mouse#Graphics card 4 MB", "One year return to base",
         "Zephyr Pro 200 MHz#32 MB EDO memory#2.5 GB hard disk", "Studio"},
        {500050, "Corvex Tower Z200 server, 64 MB, 4.3 GB SCSI", "Corvex", "CX-T200-64S", 3450.00, 3, "9",
         "SCSI controller#Tape backup 4 GB#Network card", "Five years on-site service",
         "Zephyr Pro 200 MHz#64 MB SDRAM#4.3 GB SCSI disk", "Server"},
        {500060, "Corvex Tower K233 workstation, 64 MB, 4.3 GB", "Corvex", "CX-T233-64", 3190.00, 0, "3",
         "19-inch colour monitor#Keyboard#Mouse#Graphics card 8 MB", "Three years on-site service",
         "Kestrel 233 MHz#64 MB SDRAM#4.3 GB hard disk", "Workstation"},
        {500070, "Delmara Slim Z133 desktop, 8 MB, 850 MB", "Delmara", "DM-S133-8", 899.00, 40, "4",
         "14-inch colour monitor#Keyboard#Mouse", "One year return to base",
         "Zephyr 133 MHz#8 MB EDO memory#850 MB hard disk", "Office"},
        {500080, "Delmara Media K233 mini tower, 32 MB, 3.2 GB", "Delmara", "DM-M233-32", 2145.00, 15, "2",
         "CD-ROM drive 8x#Sound card#Speakers#Keyboard#Mouse", "Two years on-site service",
         "Kestrel 233 MHz#32 MB SDRAM#3.2 GB hard disk", "Multimedia"},
    });
    // These two names must match the criteria controls above exactly, as they are plain strings.
    systems.clears = {"Usage_MO", "Options_MA"};
    // Position 6 is part number 500070, the slim desktop. The index follows the order of the
    // table, so a row inserted above it would move the message to another system.
    systems.items[6].msgbox = "This slim system takes only two expansion cards.";
    // Appending stores the control as it is now, so clears and the msgbox have to be set before
    // this line.
    cat.controls << systems;

    cat.controls << priced("Motherboards_Only", "Motherboards", "mboards", {
        {300010, "Halvard HB-5 Baby AT board, socket 5", "Halvard", "HV-HB5", 189.00, 30, "2",
         "Manual#Cable set", "For Zephyr 133 and 166 MHz", "Baby AT#4 SIMM slots#256 KB cache", "Boards"},
        {300020, "Halvard HB-5X ATX board, socket 5", "Halvard", "HV-HB5X", 215.00, 22, "2",
         "Manual#Cable set", "For Zephyr 133 and 166 MHz", "ATX#4 SIMM slots#512 KB cache", "Boards"},
        {300030, "Halvard HB-7 ATX board, socket 7", "Halvard", "HV-HB7", 279.00, 14, "1",
         "Manual#Cable set#Driver disk", "For Zephyr Pro 200 MHz", "ATX#2 DIMM slots#512 KB cache", "Boards"},
        {300040, "Kestwick KM-233 ATX board", "Kestwick", "KW-KM233", 259.00, 9, "2",
         "Manual#Driver disk", "For Kestrel 233 MHz", "ATX#3 DIMM slots#512 KB cache", "Boards"},
        {300050, "Kestwick KM-233S ATX board with SCSI", "Kestwick", "KW-KM233S", 389.00, 4, "2",
         "Manual#Driver disk#SCSI cable", "For Kestrel 233 MHz", "ATX#3 DIMM slots#Onboard SCSI", "Boards"},
        {300060, "Fenmoor FM-166 Baby AT board, onboard sound", "Fenmoor", "FM-166A", 205.00, 18, "2",
         "Manual#Sound drivers", "For Zephyr 133 and 166 MHz", "Baby AT#4 SIMM slots#Onboard sound", "Boards"},
        {300070, "Fenmoor FM-200 ATX board, dual socket", "Fenmoor", "FM-200D", 499.00, 2, "9",
         "Manual#Cable set", "For two Zephyr Pro 200 MHz", "ATX#4 DIMM slots#Dual processor", "Boards"},
        {300080, "Eskerfield EF-133 LPX board for slim cases", "Eskerfield", "EF-133L", 169.00, 25, "4",
         "Manual", "For Zephyr 133 MHz", "LPX#2 SIMM slots#Onboard video", "Boards"},
        {300090, "Eskerfield EF-200 ATX board, 4 DIMM slots", "Eskerfield", "EF-200A", 299.00, 11, "2",
         "Manual#Cable set", "For Zephyr Pro 200 MHz", "ATX#4 DIMM slots#512 KB cache", "Boards"},
        {300100, "Lumora LB-2 ATX board with AGP", "Lumora", "LM-LB2", 319.00, 6, "1",
         "Manual#Driver disk", "For Kestrel 233 MHz", "ATX#3 DIMM slots#AGP slot", "Boards"},
    });

    cat.controls << priced("Cases", "Cases", "cases", {
        {400010, "Slimline desktop case, 150 W", "Eskerfield", "EF-CS150", 79.00, 50, "2",
         "Power supply 150 W#2 drive bays", "Takes LPX boards", "Desktop#150 W", "Cases"},
        {400020, "Desktop case, 200 W, 3 bays", "Halvard", "HV-CD200", 95.00, 35, "2",
         "Power supply 200 W#3 drive bays", "Takes Baby AT boards", "Desktop#200 W", "Cases"},
        {400030, "Mini tower case, 200 W", "Fenmoor", "FM-MT200", 89.00, 40, "2",
         "Power supply 200 W#4 drive bays", "Takes AT and ATX boards", "Mini tower#200 W", "Cases"},
        {400040, "Mini tower case, 230 W, front fan", "Fenmoor", "FM-MT230", 109.00, 20, "1",
         "Power supply 230 W#4 drive bays#Front fan", "Takes ATX boards", "Mini tower#230 W", "Cases"},
        {400050, "Big tower case, 250 W, 5 bays", "Corvex", "CX-BT250", 149.00, 10, "2",
         "Power supply 250 W#5 drive bays", "Takes ATX boards", "Big tower#250 W", "Cases"},
        {400060, "Big tower case, 300 W, 7 bays, twin fans", "Corvex", "CX-BT300", 219.00, 4, "5",
         "Power supply 300 W#7 drive bays#Two fans", "Takes ATX and extended ATX boards",
         "Big tower#300 W", "Cases"},
    });

    Control memory = priced("Memory", "Memory", "memory", {
        {700010, "8 MB EDO SIMM pair, 60 ns", "Norrland", "NL-E8", 59.00, 80, "2",
         "Two 4 MB modules", "Lifetime warranty", "72-pin SIMM#EDO#60 ns", "Memory"},
        {700020, "16 MB EDO SIMM pair, 60 ns", "Norrland", "NL-E16", 109.00, 65, "2",
         "Two 8 MB modules", "Lifetime warranty", "72-pin SIMM#EDO#60 ns", "Memory"},
        {700030, "32 MB EDO SIMM pair, 60 ns", "Norrland", "NL-E32", 199.00, 30, "2",
         "Two 16 MB modules", "Lifetime warranty", "72-pin SIMM#EDO#60 ns", "Memory"},
        {700040, "32 MB SDRAM DIMM, 10 ns", "Norrland", "NL-S32", 219.00, 25, "1",
         "One 32 MB module", "Lifetime warranty", "168-pin DIMM#SDRAM#10 ns", "Memory"},
        {700050, "64 MB SDRAM DIMM, 10 ns", "Norrland", "NL-S64", 429.00, 12, "1",
         "One 64 MB module", "Lifetime warranty", "168-pin DIMM#SDRAM#10 ns", "Memory"},
        {700090, "Custom memory configuration", "Norrland", "NL-CONFIG", 0.00, 99, "6",
         "Starts a memory configurator#for the chosen system", "Priced by the configurator",
         "Any system", "Memory"},
    });
    // Position 5 is 700090, the custom configuration row, and like the systems message it depends
    // on the table order. A scale below 6 cuts this item and its launcher text with it.
    memory.items[5].launch = "Memory configurator";
    cat.controls << memory;
}

// Writes the rules as pairs of control and item names. Nothing is checked on the way in: at scale
// 0 a mistyped part number stays in the list, while at a positive scale dropRulesOutsideCatalogue
// removes the rule silently.
void addRules(Catalogue& cat)
{
    auto excl = [&](const char* a, const char* ai, const char* b, const char* bi) {
        cat.rules << Rule{Rule::Excludes, a, ai, b, bi};
    };
    auto req = [&](const char* a, const char* ai, const char* b, const char* bi) {
        cat.rules << Rule{Rule::Requires, a, ai, b, bi};
    };

    // Form factor: a platform eliminates the cases and systems of the other platforms.
    const QVector<QPair<const char*, QVector<const char*>>> platformCases = {
        {"DESK", {"400010", "400020"}}, {"MINI", {"400030", "400040"}}, {"TOWER", {"400050", "400060"}}};
    const QVector<QPair<const char*, QVector<const char*>>> platformSystems = {
        {"DESK", {"500010", "500020", "500070"}},
        {"MINI", {"500030", "500040", "500080"}},
        {"TOWER", {"500050", "500060"}}};
    // Each platform excludes what the other platforms list, so an item must be under its own
    // platform only. DESK, for example, excludes cases 400030 to 400060 and the five systems
    // listed for MINI and TOWER. The QByteArray makes the test compare text; two plain char
    // pointers would compare addresses.
    for (const auto& [platform, _] : platformCases) {
        for (const auto& [other, cases] : platformCases)
            if (QByteArray(other) != platform)
                for (const char* c : cases)
                    excl("Platform", platform, "Cases", c);
        for (const auto& [other, systems] : platformSystems)
            if (QByteArray(other) != platform)
                for (const char* s : systems)
                    excl("Platform", platform, "Systems", s);
    }

    // Processor: systems and motherboards built for another processor are eliminated.
    const QVector<QPair<const char*, QVector<const char*>>> cpuSystems = {
        {"Z133", {"500010", "500070"}},
        {"Z166", {"500020", "500030"}},
        {"Z200", {"500040", "500050"}},
        {"K233", {"500060", "500080"}}};
    const QVector<QPair<const char*, QVector<const char*>>> cpuBoards = {
        {"Z133", {"300010", "300020", "300060", "300080"}},
        {"Z166", {"300010", "300020", "300060"}},
        {"Z200", {"300030", "300070", "300090"}},
        {"K233", {"300040", "300050", "300100"}}};
    for (const auto& [cpu, fits] : cpuSystems)
        for (const auto& [other, systems] : cpuSystems)
            if (QByteArray(other) != cpu)
                for (const char* s : systems)
                    excl("Processor_SS", cpu, "Systems", s);
    // Boards need a different test from systems, because one board may fit several processors.
    // Z133 and Z166 share 300010; excluding by list alone would make each of them rule out a board
    // that fits it.
    for (const auto& [cpu, fits] : cpuBoards) {
        // Holds the boards that fit this processor, compared by text. For Z166 the Z133 list then
        // yields only 300080. For Z200, 300010 turns up under both Z133 and Z166, so the same rule
        // is added twice; the rule count is not a count of distinct pairs.
        QSet<QByteArray> ok;
        for (const char* b : fits)
            ok.insert(b);
        for (const auto& [other, boards] : cpuBoards)
            for (const char* b : boards)
                if (!ok.contains(b))
                    excl("Processor_SS", cpu, "Motherboards_Only", b);
    }

    // What a system brings with it.
    req("Systems", "500010", "Memory", "700020");
    // A required case has to belong to the system's own platform, or the platform rules above
    // would exclude it. 500010 and 400020 are both listed under DESK, 500030 and 400030 under
    // MINI, 500050 and 400050 under TOWER.
    req("Systems", "500010", "Cases", "400020");
    req("Systems", "500030", "Cases", "400030");
    req("Systems", "500050", "Cases", "400050");
    req("Systems", "500050", "Options_MA", "SCSI");
    req("Systems", "500050", "Memory", "700050");
    req("Systems", "500080", "Options_MA", "SND");
    req("Systems", "500080", "Options_MA", "CD8");

    // Usage: a server needs a network card and a tape drive and has no sound card; multimedia
    // needs sound and a CD-ROM drive. Picking both gives a contradiction on the sound card.
    req("Usage_MO", "SERVER", "Options_MA", "NET");
    req("Usage_MO", "SERVER", "Options_MA", "TAPE");
    excl("Usage_MO", "SERVER", "Options_MA", "SND");
    req("Usage_MO", "MEDIA", "Options_MA", "SND");
    req("Usage_MO", "MEDIA", "Options_MA", "CD8");
    excl("Usage_MO", "GRAPH", "Memory", "700010");
    // The memory item is the from side here, whereas the other rules start from a criterion or a
    // system. It agrees with the rule that 500050 requires 700050.
    excl("Memory", "700010", "Systems", "500050");
}

void addLayoutExtras(Catalogue& cat)
{
    // The leading number is the window's position as appended in addWindows. Systems stands on
    // windows 0 and 3, so the message for 500050 is entered once for each.
    cat.itemMessages = {
        {0, "Systems", "500050", "Special order: allow three weeks for delivery."},
        {0, "Systems", "500070", "Phased out: while stocks last."},
        {3, "Systems", "500050", "Special order: allow three weeks for delivery."},
        {1, "Motherboards_Only", "300070", "Needs two processors of the same speed."},
        {2, "Memory", "700090", "Pick a system first; the configurator reads its part number."},
    };
    // The separators are numbered because two buttons may not share a name.
    cat.toolButtons = {
        {"New", "tool_new"},          {"Open", "tool_open"},
        {"Save", "tool_save"},        {"Save As", "tool_saveas"},
        {"Spacer1", ""},              {"Reset All", "tool_reset"},
        {"Find Part Number", "tool_find"}, {"Pre-Quote", "tool_prequote"},
        {"Upgrade Memory", "tool_memory"}, {"Spacer2", ""},
        {"Help", "tool_help"},        {"Exit", "tool_exit"},
    };
    // The four values are all strings taken by position: name, description, picture, vendor
    // argument. Swapping two of them still compiles.
    cat.memoryPrograms = {
        {"NorrlandConfig", "Norrland memory configurator", "memcon_norrland", "Norrland Memory"},
        {"HalvardConfig", "Halvard memory selector", "memcon_halvard", "Halvard Boards"},
    };
}

// Keeps a rule only if both its ends still exist, and a message only if its item does; the order
// of the survivors is unchanged. At scale 3, Systems ends at 500030, so the rules and messages for
// 500050 go, while SERVER requiring NET stays, since criteria are never cut. From scale 10 on
// nothing is lost, as the largest hand-made class has ten items.
void dropRulesOutsideCatalogue(Catalogue& cat)
{
    auto exists = [&](const QString& control, const QString& item) {
        // The null test must come first: an unknown control counts as a missing item instead of
        // being dereferenced.
        const Control* c = cat.control(control);
        return c && c->itemIndex(item) >= 0;
    };
    // Survivors are gathered in a second list, so cat.rules is not altered while the loop walks
    // it.
    QVector<Rule> kept;
    for (const Rule& r : cat.rules)
        if (exists(r.fromControl, r.fromItem) && exists(r.toControl, r.toItem))
            kept << r;
    cat.rules = kept;
    QVector<ItemMessage> messages;
    for (const ItemMessage& m : cat.itemMessages)
        if (exists(m.control, m.item))
            messages << m;
    cat.itemMessages = messages;
}

}  // namespace

// A scale of zero or less returns the hand-made catalogue with its rules untouched. The value is
// used as given; MaxScale is not applied here.
Catalogue buildCatalogue(int scale)
{
    Catalogue cat;
    addWindows(cat);
    addControls(cat);
    addRules(cat);
    addLayoutExtras(cat);
    if (scale > 0) {
        // The digits repeat the first digit of the hand-made part numbers, such as 5 for 500010,
        // so generated numbers show their class. A priced class not listed gets 9.
        const QHash<QString, int> digit = {
            {"Systems", 5}, {"Motherboards_Only", 3}, {"Cases", 4}, {"Memory", 7}};
        for (Control& c : cat.controls)
            if (c.priced)
                extendTo(c, scale, digit.value(c.name, 9));
        // Has to follow both the resizing and the adding of rules and messages. Run earlier, it
        // would still find items that are about to be cut, and rules would be left pointing at
        // nothing.
        dropRulesOutsideCatalogue(cat);
    }
    return cat;
}

}  // namespace demo
