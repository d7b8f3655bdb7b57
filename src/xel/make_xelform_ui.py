#!/usr/bin/python3
"""Writes xelform.ui, the designer form of the XEL-08 window.

The form's pages repeat one pattern per loop, input, sensor and service, so it is
written from tables here.  Run it after changing a table:
    python3 make_xelform_ui.py > xelform.ui
"""
from xml.sax.saxutils import escape

out = []


def s(text, notr=False):
    if text == "":
        return '<string notr="true"></string>' if notr else "<string/>"
    return '<string%s>%s</string>' % (' notr="true"' if notr else "", escape(text))


def prop(name, body):
    return '<property name="%s">%s</property>' % (name, body)


def size(wd, ht):
    return "<size><width>%d</width><height>%d</height></size>" % (wd, ht)


def num(n):
    return "<number>%d</number>" % n


def true(name):
    return prop(name, "<bool>true</bool>")


def policy(h, v):
    return prop("sizePolicy", '<sizepolicy hsizetype="%s" vsizetype="%s"><horstretch>0</horstretch>'
                '<verstretch>0</verstretch></sizepolicy>' % (h, v))


BOLD = prop("font", "<font><weight>75</weight><bold>true</bold></font>")
NORMAL = prop("font", "<font><weight>50</weight><bold>false</bold></font>")
NORMAL10 = prop("font", "<font><pointsize>10</pointsize><weight>50</weight><bold>false</bold></font>")
READONLY = true("readOnly")
YELLOW = prop("styleSheet", s("background-color: rgb(255, 255, 219);", notr=True))
RIGHT = prop("alignment", "<set>Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter</set>")
LEFT = prop("alignment", "<set>Qt::AlignLeft|Qt::AlignVCenter</set>")
CENTER = prop("alignment", "<set>Qt::AlignCenter</set>")


def buddy(name):
    return prop("buddy", "<cstring>%s</cstring>" % name)


def minsize(w, h):
    return prop("minimumSize", size(w, h))


def maxsize(w, h):
    return prop("maximumSize", size(w, h))


def item(body, row=None, col=None, rowspan=None, colspan=None, align=None):
    extra = ' alignment="%s"' % align if align else ""
    if row is None:
        return "<item%s>%s</item>" % (extra, body)
    span = ""
    if rowspan is not None:
        span = ' rowspan="%d" colspan="%d"' % (rowspan, colspan)
    return '<item row="%d" column="%d"%s%s>%s</item>' % (row, col, span, extra, body)


def widget(cls, name, props="", inner=""):
    return '<widget class="%s" name="%s">%s%s</widget>' % (cls, name, props, inner)


def label(name, text, props=""):
    return widget("QLabel", name, props + prop("text", s(text)))


def line(name, props="", text=None, notr=False):
    t = prop("text", s(text, notr)) if text is not None else ""
    return widget("QLineEdit", name, props + t)


def combo(name, items, props=""):
    body = "".join("<item>%s</item>" % prop("text", s(t)) for t in items)
    return widget("QComboBox", name, props, body)


def spacer(name, horizontal, wd, ht):
    orient = "Qt::Horizontal" if horizontal else "Qt::Vertical"
    return ('<spacer name="%s">%s%s</spacer>'
            % (name, prop("orientation", "<enum>%s</enum>" % orient),
               '<property name="sizeHint" stdset="0">%s</property>' % size(wd, ht)))


def layout(cls, name, items, props="", attrs=""):
    return '<layout class="%s" name="%s"%s>%s%s</layout>' % (cls, name, attrs, props, "".join(items))


def group(name, title, lay, props=""):
    return widget("QGroupBox", name, props + prop("title", s(title)), lay)


def page(name, title, icon, lay, extra="", scroll=False):
    """A page of the tab widget. A page that may be taller than the window
    leaves (`scroll`) holds its contents in a PageScroll, which scrolls them up
    and down and never sideways."""
    attrs = ('<attribute name="icon"><iconset>'
             '<normaloff>:/resource/%s</normaloff>:/resource/%s</iconset></attribute>' % (icon, icon))
    attrs += '<attribute name="title">%s</attribute>' % s(title)
    if scroll:
        contents = widget("QWidget", "scrollContents_" + name, "", lay)
        area = widget("PageScroll", "scrollArea_" + name, "", contents)
        flat = "".join(prop(m, num(0)) for m in ("leftMargin", "topMargin", "rightMargin", "bottomMargin"))
        lay = layout("QVBoxLayout", "verticalLayout_" + name, [item(area)], flat)
    return widget("QWidget", name, extra + attrs, lay)


# ---------------------------------------------------------------- Monitoring
LOOP_BOXES = ["horizontalLayout_8", "horizontalLayout_7", "horizontalLayout_6", "horizontalLayout_5"]
LOOP_TYPES = ["Inactive", "Security", "Firefighter", "Flooding", "Custom", "Sensor 220V"]


def page_monitoring():
    col0 = [item(label("label_2", "Name:", NORMAL + minsize(370, 0)))]
    col1 = [item(label("label_3", "State:", NORMAL + minsize(160, 20)))]
    for n in range(1, 5):
        col0.append(item(line("lineEditNm%d" % n, NORMAL + prop("maxLength", num(32)))))
        col1.append(item(line("lineEditSt%d" % n, NORMAL + minsize(0, 20) + READONLY)))
    rows = [item(layout("QHBoxLayout", "horizontalLayout_9", [
        item(widget("QLabel", "label_Tp1_2", minsize(20, 22) + maxsize(50, 16777215) + prop("text", s("")))),
        item(label("label_4", "Type:", NORMAL + minsize(80, 16))),
        item(label("label_5", "Sound:", NORMAL + minsize(77, 0) + maxsize(77, 16777215)))],
        prop("spacing", num(20))), 0, 0)]
    for n in range(1, 5):
        rows.append(item(layout("QHBoxLayout", LOOP_BOXES[n - 1], [
            # As wide as its "ON" or "OFF" needs at the font in use (a stated
            # least width would let the page squeeze it below its text).
            item(widget("QToolButton", "toolButton_St%d" % n,
                        NORMAL + prop("toolTip", s("In service"))
                        + prop("statusTip", s("In service")) + prop("text", s("")) + true("checkable"))),
            # Never narrower than its widest item: a box that only grows (a
            # stated minimum width would override what the items need).
            item(combo("comboBox_Tp%d" % n, LOOP_TYPES, NORMAL + policy("Minimum", "Fixed"))),
            item(widget("QCheckBox", "checkBox_snd%d" % n,
                        NORMAL + minsize(77, 0) + maxsize(77, 16777215) + prop("text", s(""))))],
            prop("spacing", num(20))), n, 0))
    loops = group("groupBox", "Loop", layout("QGridLayout", "gridLayout_18", [
        item(layout("QVBoxLayout", "verticalLayout", col0), 0, 0),
        item(layout("QVBoxLayout", "verticalLayout_2", col1), 0, 1),
        item(layout("QGridLayout", "gridLayout_17", rows), 0, 2)]), BOLD)

    # Two rows: the mode, then the loops' power disconnection, so the page
    # keeps to the width of the loops' group.
    aux = group("groupBox_4", "", layout("QGridLayout", "gridLayout_20", [
        # The caption is the mode box's buddy: a screen reader reads the box by it.
        item(label("label_6", "Auxiliary power output operating mode", NORMAL + buddy("comboBoxSelect")), 0, 0),
        item(combo("comboBoxSelect", ["Sound alarm", "Loop power supply "],
                   NORMAL + minsize(170, 0)), 0, 1),
        item(spacer("", True, 40, 20), 0, 2),
        item(label("label_7", "Disconnect power supply of loops [2..15] seconds ", NORMAL), 1, 0),
        item(layout("QHBoxLayout", "horizontalLayout_aux", [
            item(widget("QSpinBox", "spinBoxTim", NORMAL + prop("minimum", num(2)) + prop("maximum", num(15)))),
            item(widget("QPushButton", "ButtonDisPower", NORMAL + prop("text", s("Disable")))),
            item(spacer("", True, 40, 20))]), 1, 1, 1, 2)], attrs=' columnstretch="0,0,1"'),
        "")

    def cap(name, text):
        return label(name, text, NORMAL10 + minsize(81, 0) + LEFT)

    def rowcap(name, text):
        return label(name, text, NORMAL10)

    # A threshold is as wide as its widest value needs at the font in use
    # (its own size hint), never a fixed width that cuts it at a larger font.
    def spin(name, cls="QSpinBox", extra=""):
        return widget(cls, name, NORMAL + policy("Fixed", "Fixed") + extra)

    temp_range = prop("minimum", num(-99))
    volt = prop("decimals", num(1)) + prop("singleStep", "<double>0.100000000000000</double>")
    # The current values get the width of their widest reading from the form.
    cur = NORMAL + minsize(50, 0) + READONLY
    thr = group("groupBox_6", "%, °C, V", layout("QGridLayout", "gridLayout_7", [
        item(spacer("", True, 0, 20), 0, 0),
        item(cap("label_18", "Lower \nthreshold:"), 0, 1),
        item(cap("label_20", "Current \nvalue:"), 0, 2),
        item(cap("label_19", "Upper \nthreshold:"), 0, 3),
        item(rowcap("label_22", "Temperature, °C"), 1, 0),
        item(spin("spinBoxTempLwr", extra=temp_range), 1, 1),
        item(line("lineEditTempCrr", cur), 1, 2),
        item(spin("spinBoxTempUpr", extra=temp_range), 1, 3),
        item(rowcap("label_21", "Humidity, %"), 2, 0),
        item(spin("spinBoxHumLwr"), 2, 1),
        item(line("lineEditHumCrr", cur), 2, 2),
        item(spin("spinBoxHumUpr"), 2, 3),
        item(rowcap("label_23", "Battery voltage, V"), 3, 0),
        item(spin("doubleSpinBoxBtrLwr", "QDoubleSpinBox", extra=volt), 3, 1),
        item(line("lineEditBtrCrr", cur), 3, 2),
        item(spin("doubleSpinBoxBtrUpr", "QDoubleSpinBox", extra=volt), 3, 3)]),
        BOLD)

    name220 = NORMAL + prop("maxLength", num(32)) + minsize(150, 0) + maxsize(400, 16777215)
    inputs = group("groupBox_2", "Input monitoring 220V", layout("QGridLayout", "gridLayout_3", [
        item(layout("QVBoxLayout", "verticalLayout_4", [
            item(label("label_24", "Name:", NORMAL)),
            item(line("lineEditNm220V1", name220)), item(line("lineEditNm220V2", name220))]), 0, 0),
        item(layout("QVBoxLayout", "verticalLayout_5", [
            item(label("label_25", "State:", NORMAL)),
            item(line("lineEdit220V1St", NORMAL + READONLY)), item(line("lineEdit220V2St", NORMAL + READONLY))]), 0, 1),
        item(layout("QVBoxLayout", "verticalLayout_6", [
            item(label("label_26", "Control:", NORMAL)),
            item(combo("comboBox220V1Cnt", ["OFF", "ON"], NORMAL + minsize(100, 0) + prop("maxVisibleItems", num(2)))),
            item(combo("comboBox220V2Cnt", ["OFF", "ON"], NORMAL + minsize(100, 0) + prop("maxVisibleItems", num(2))))],
            prop("spacing", num(6))), 0, 2)]),
        BOLD)

    # One column: rows that share grid columns would widen each other's
    # columns (a grid spreads a wide row's need over every column it spans).
    grid = layout("QGridLayout", "gridLayout_5", [
        item(loops, 0, 0),
        item(aux, 1, 0),
        item(layout("QHBoxLayout", "horizontalLayout_sensors", [item(thr), item(inputs)],
                    attrs=' stretch="0,1"'), 2, 0),
        item(layout("QHBoxLayout", "horizontalLayout_description", [
            item(label("label_32", "Description", RIGHT)),
            item(line("label_Description", prop("placeholderText", s("", notr=True)), "", notr=True)),
            item(widget("QPushButton", "pushButton_3", minsize(130, 24) + prop("text", s("Save")))),
            item(widget("QPushButton", "pushButton_2", minsize(130, 24) + prop("text", s("Reset"))))],
            attrs=' stretch="0,1,0,0"'), 3, 0),
        # Height the page does not need stays below its rows.
        item(spacer("", False, 20, 0), 4, 0)], attrs=' rowstretch="0,0,0,0,1"')
    return page("tab", "Monitoring", "ico-monitoring.png", grid, scroll=True)


# ---------------------------------------------------------------- Statistics
def stat_field(name, text="---", extra=""):
    return line(name, BOLD + READONLY + YELLOW + extra, text)


def page_statistics():
    """One value a row: each field gets the width of the longest text the
    statistics templates make (the form sets it), and the page scrolls up and
    down, never sideways."""
    caption = NORMAL + RIGHT
    time = group("groupBox_Time", "Time", layout("QGridLayout", "gridLayout_2", [
        item(layout("QVBoxLayout", "verticalLayout_10", [
            item(label("labelTimeWork", "Up time:", caption)),
            item(label("labelTimeXEL", "Device time:", caption)),
            item(label("labelTimePC", "Computer time:", caption))]), 0, 0),
        item(layout("QVBoxLayout", "verticalLayout_11", [
            item(stat_field("lineEdit_uptime", extra=minsize(0, 20))),
            item(stat_field("lineEdit_systemTimeXEL", extra=minsize(0, 20))),
            item(stat_field("lineEdit_TimePC", extra=minsize(180, 20)))]), 0, 1),
        item(widget("QPushButton", "pushButton_TimeSync", NORMAL + policy("Fixed", "Fixed") + minsize(90, 25)
                    + prop("text", s("Synchronize"))), 1, 1, align="Qt::AlignLeft")]), BOLD)
    power = group("groupBox_Power", "Power", layout("QFormLayout", "formLayout", [
        item(label("labelPower", "Main power supply:", caption), 0, 0),
        item(stat_field("lineEdit_statusPowerMain", extra=minsize(160, 0)), 0, 1),
        item(label("labelAkkum", "Battery:", caption), 1, 0),
        item(stat_field("lineEdit_statusPowerAcc", extra=minsize(160, 0)), 1, 1)],
        prop("fieldGrowthPolicy", "<enum>QFormLayout::AllNonFixedFieldsGrow</enum>")), BOLD)
    # The loops' and the inputs' labels are the station's one label of each
    # (the form sets them), as the logs, the alarm texts and the dialogs show them.
    cells = [
        ("labelStatStub1", None, "lineEditStatStub1", 160),
        ("labelStatStub2", None, "lineEditStatStub2", 160),
        ("labelStatStub3", None, "lineEditStatStub3", 160),
        ("labelStatStub4", None, "lineEditStatStub4", 160),
        ("labelStatWet", "Humidity:", "lineEditStatHumid", 200),
        ("labelStatTemp", "Temperature:", "lineEditStatTemp", 200),
        ("labelStatBatery", "Battery voltage:", "lineEditStatBatt", 200),
        ("labelStat220_1", None, "lineEdit_StatAC220_1", 0),
        ("labelStat220_2", None, "lineEdit_StatAC220_2", 0)]
    items = []
    for r, (lname, ltext, fname, width) in enumerate(cells):
        if ltext is None:
            items.append(item(widget("QLabel", lname, caption + prop("text", s("", notr=True))), r, 0))
        else:
            items.append(item(label(lname, ltext, caption), r, 0))
        items.append(item(line(fname, NORMAL + READONLY + YELLOW + prop("minimumSize", size(width, 20))
                               + maxsize(16777215, 20), "---"), r, 1))
    stat = group("groupBox_Stat", "Statistics", layout("QGridLayout", "gridLayout_4", items), BOLD)
    svc = [("labelServiceEthernet", "Dozidez status (Ethernet):", "lineEditStatusMonEther", "Stopped"),
           ("labelServiceGPRS", "Dozidez status (GPRS):", "lineEdit_statusMonGPRS", "Not supported"),
           ("labelServiceSNMP", "Status SNMP:", "lineEdit_statusSNMP",
            "In progress:      OK - 0          Errors - 0"),
           ("labelServiceSMTP", "Status SMTP:", "lineEdit_statusSMTP", "Stopped"),
           ("labelServiceSPI", "Status SPI:", "lineEdit_statusSPI", "Not supported")]
    items = []
    for r, (lname, ltext, fname, ftext) in enumerate(svc):
        items.append(item(label(lname, ltext, caption), r, 0))
        items.append(item(line(fname, BOLD + READONLY + YELLOW + minsize(270, 0), ftext), r, 1))
    service = group("groupBox_Service", "Services", layout("QGridLayout", "gridLayout_11", items), BOLD)
    grid = layout("QGridLayout", "gridLayout_8", [
        item(time, 0, 0, 1, 2), item(power, 1, 0, 1, 2),
        item(stat, 2, 0, 1, 2), item(service, 3, 0, 1, 2),
        item(spacer("", True, 40, 20), 4, 0),
        item(widget("QPushButton", "pushButton_7", minsize(80, 24) + prop("text", s("Reset statistics "))), 4, 1)])
    return page("tab_2", "Statistics", "ico-statistic.png", grid, scroll=True)


# ---------------------------------------------------------------- Settings
def geometry(x, y, w, h):
    return prop("geometry", "<rect><x>%d</x><y>%d</y><width>%d</width><height>%d</height></rect>" % (x, y, w, h))


PROTOCOLS = [
    (0, 0, "checkBoxSettingsProtocolsMonitorEthernet", "Registration on the Dozidez server using Ethernet",
     "toolButtonSettingsProtocolsMonitorEthernet"),
    (0, 2, "checkBoxSettingsProtocolsSMTP", "Support for SMTP (email notification) using Ethernet",
     "toolButtonSettingsProtocolsSMTP"),
    (1, 0, "checkBoxSettingsProtocolsMonitorGPRS", "Registration on the Dozidez server using GPRS communication",
     "toolButtonSettingsProtocolsMonitorGPRS"),
    (1, 2, "checkBoxSettingsProtocolsTelnet", "Support for Telnet data translation - RS232",
     "toolButtonSettingsProtocolsTelnetCOM"),
    (2, 0, "checkBoxSettingsProtocolsSNMP", "Support for SNMP queries and issuing traps",
     "toolButtonSettingsProtocolsSNMP"),
    (2, 2, "checkBoxSettingsProtocolsSMS", "Support SMS notifications", "toolButtonSettingsProtocolsSMS")]


def page_settings():
    caption = NORMAL
    general = group("groupBox_3", "General", layout("QGridLayout", "gridLayout_12", [
        item(label("labelSettingsGeneralName", "Device name:", caption), 0, 0),
        # Across the row below: a name of 32 wide letters shows whole (the form
        # widens the field to it).
        item(line("lineEditSettingsObjectName", BOLD + prop("maxLength", num(32)) + minsize(334, 0)), 0, 1, 1, 3),
        item(label("labelSettingsGeneralNaumber", "Serial number:", caption), 1, 0),
        item(line("lineEditSettingsSerialNumber", BOLD + READONLY + YELLOW + CENTER + prop("maxLength", num(20))
                  + minsize(150, 0) + maxsize(200, 16777215), "00:NO:__:IN:FO:00"), 1, 1),
        item(label("labelSettingsGeneralVersion", "Software version:", caption), 1, 2),
        item(line("lineEditSettingsFwVersion", BOLD + READONLY + YELLOW + CENTER + prop("maxLength", num(50)),
                  "_NOT_RECEIVED_"), 1, 3)]), BOLD + geometry(9, 9, 861, 80) + minsize(861, 80))
    net_rows = [("labelSettingsNetIP", "IP address:", "lineEditSettingsNetIP"),
                ("labelSettingsNetMask", "Network mask:", "lineEditSettingsNetMask"),
                ("labelSettingsNetGateway", "Default gateway address:", "lineEditSettingsNetGatewayIP"),
                ("labelSettingsNetDNS", "DNS server address:", "lineEditSettingsNetDNS")]
    items = []
    for r, (lname, ltext, fname) in enumerate(net_rows):
        items.append(item(label(lname, ltext, caption), r, 0))
        items.append(item(line(fname, BOLD), r, 1))
    items.append(item(label("labelSettingsNetDHCP", "DHCP", caption), 4, 0))
    items.append(item(layout("QHBoxLayout", "horizontalLayout_21", [
        item(spacer("", True, 40, 20)),
        item(widget("QCheckBox", "checkBoxSettingsNetDHCP", BOLD + prop("text", s("")))),
        item(spacer("", True, 40, 20))]), 4, 1))
    net = group("groupBox_SettingsNet", "Network", layout("QGridLayout", "gridLayout_14", items),
                BOLD + geometry(9, 95, 410, 170) + minsize(410, 170))
    password = prop("echoMode", "<enum>QLineEdit::Password</enum>")
    auth_rows = [("labelSettingsAuthenticationLogin", "Admin login:", "lineEditSettingsAuthenticationLogin", ""),
                 ("labelSettingsAuthenticationPassword", "Admin password:", "lineEditSettingsAuthenticationPassword",
                  password),
                 ("labelSettingsAuthenticationLogin_2", "User  login:", "lineEditSettingsAuthenticationLogin_2", ""),
                 ("labelSettingsAuthenticationPassword_2", "User password:",
                  "lineEditSettingsAuthenticationPassword_2", password)]
    items = []
    for r, (lname, ltext, fname, extra) in enumerate(auth_rows):
        items.append(item(label(lname, ltext, caption), r, 0))
        items.append(item(line(fname, BOLD + extra), r, 1))
    auth = group("groupBox_SettingsAuthentication", "Authentication", layout("QGridLayout", "gridLayout_9", items),
                 BOLD + geometry(425, 95, 351, 170) + minsize(351, 170))
    items = []
    for r, c, box, text, button in PROTOCOLS:
        items.append(item(widget("QCheckBox", box, NORMAL10 + prop("text", s(text))), r, c))
        items.append(item(widget("QToolButton", button, BOLD + prop("text", s("..."))), r, c + 1))
    protocols = group("groupBox_SettingsProtocols", "Protocols and Services",
                      layout("QGridLayout", "gridLayout", items,
                             prop("leftMargin", num(6)) + prop("topMargin", num(0)) + prop("rightMargin", num(6))
                             # narrow gaps: the two columns of service names need the width
                             + prop("horizontalSpacing", num(6))),
                      BOLD + geometry(9, 271, 861, 121) + minsize(861, 120) + maxsize(16777215, 128))
    body = (general + net + auth
            + widget("QPushButton", "pushButton_5", geometry(664, 398, 100, 24) + prop("text", s("Save")))
            + widget("QPushButton", "pushButton_6", geometry(770, 398, 100, 24) + prop("text", s("Reset")))
            + protocols
            + widget("QPushButton", "pushButton_Reboot", geometry(9, 398, 110, 23) + prop("text", s("Reboot"))))
    return page("Tab2", "Settings", "ico-setup.png", body, scroll=True)


# ---------------------------------------------------------------- CTS
def page_cts():
    headers = ["Name", "Lower threshold,°\u0421", "Current value,°\u0421", "Upper threshold,°\u0421"]
    cols = "".join('<column>%s%s</column>' % (prop("text", s(h)), BOLD) for h in headers)
    table = widget("QTableWidget", "tableWidget",
                   NORMAL + prop("mouseTracking", "<bool>false</bool>") + true("autoScroll")
                   + prop("editTriggers", "<set>QAbstractItemView::DoubleClicked</set>")
                   + prop("selectionMode", "<enum>QAbstractItemView::NoSelection</enum>")
                   + prop("columnCount", num(4))
                   + '<attribute name="horizontalHeaderDefaultSectionSize"><number>238</number></attribute>'
                   + '<attribute name="horizontalHeaderMinimumSectionSize"><number>40</number></attribute>'
                   + '<attribute name="horizontalHeaderStretchLastSection"><bool>true</bool></attribute>', cols)
    box = group("groupBox_5", "Temperature sensors", layout("QGridLayout", "gridLayout_15", [item(table, 0, 0)]), BOLD)
    grid = layout("QGridLayout", "gridLayout_16", [
        item(box, 0, 0, 1, 5),
        item(widget("QSpinBox", "spinBoxKDT", prop("maximum", num(25))), 1, 0),
        item(label("label_6Sens", "Sensors number "), 1, 1),
        item(spacer("", True, 560, 20), 1, 2),
        item(widget("QPushButton", "pushButton_CTS", minsize(130, 0) + prop("text", s("Save"))), 1, 3),
        item(widget("QPushButton", "pushButton_8", minsize(130, 24) + prop("text", s("Reset"))), 1, 4)])
    return page("tab_3", "CTS", "ico-kdt.png", grid, prop("accessibleName", s("CTS")))


# ---------------------------------------------------------------- Electricity meter
def page_meter():
    def cap(name, text, minw=True):
        # The captions' widths are their texts' (a stated minimum of 40 would
        # let the layout cut a caption at the window's least width).
        return label(name, text, NORMAL + RIGHT)

    # The readings are shown, never edited: read-only, so that a long one shows
    # from its start (the form widens each to its longest value). "-" until the
    # meter sent one.
    def val(name, text="-"):
        return line(name, NORMAL + minsize(70, 0) + maxsize(100, 16777215) + READONLY, text, notr=True)

    phase = group("groupBox_7", "Phase A", layout("QGridLayout", "gridLayout_23", [
        item(cap("label_8", "Energy P, kWh: "), 0, 0), item(val("lineEdit_EnergyP"), 0, 1),
        item(cap("label_28", "Energy Q, kVarh: "), 0, 2), item(val("lineEdit__EnergyQ"), 0, 3),
        item(cap("label_17", "Power P, W", False), 1, 0), item(val("lineEdit_PowerP"), 1, 1),
        item(cap("label_27", "Power Q, Var", False), 1, 2), item(val("lineEdit_PowerQ"), 1, 3),
        item(cap("label_9", "Voltage, V: "), 2, 0), item(val("lineEdit_Voltage"), 2, 1),
        item(cap("label_10", "Current, A: "), 2, 2), item(val("lineEdit_Current"), 2, 3),
        item(cap("label_11", "Frequency, Hz: "), 3, 0), item(val("lineEdit_Frequency"), 3, 1),
        item(cap("label_29", "Power factor:"), 3, 2), item(val("lineEdit_PowerFactor"), 3, 3)]),
        BOLD)
    radios = ["Current data ", "At the beginning of the day ", "At the beginning of the month",
              "At the beginning of the year", "In a day", "Per month", "In a year", "For the period"]
    ritems = []
    for n, text in enumerate(radios, 1):
        ritems.append(item(widget("QRadioButton", "radioButton_%d" % n,
                                  NORMAL + prop("text", s(text)) + (true("checked") if n == 3 else ""))))
    report = group("groupBox_9", "Selecting a report", layout("QVBoxLayout", "verticalLayout_3", ritems), BOLD)
    dprops = NORMAL + true("calendarPopup") + prop("currentSection", "<enum>QDateTimeEdit::DaySection</enum>") \
        + prop("timeSpec", "<enum>Qt::LocalTime</enum>")
    picker = group("groupBox_10", "Date picker", layout("QGridLayout", "gridLayout_22", [
        item(label("label_16", "From", NORMAL + RIGHT), 0, 0),
        item(widget("QDateEdit", "dateEdit", dprops), 0, 1),
        item(label("label_31", "To", NORMAL + RIGHT), 0, 2),
        item(widget("QDateEdit", "dateEdit_2", dprops), 0, 3),
        item(widget("QPushButton", "pushButton", NORMAL + minsize(20, 0) + prop("text", s("Get"))
                    + prop("icon", '<iconset><normaloff>:/resource/reporting.png'
                                   '</normaloff>:/resource/reporting.png</iconset>')), 0, 4),
        item(widget("QProgressBar", "progressBar", BOLD + prop("maximum", num(12)) + prop("value", num(-1))
                    + prop("textVisible", "<bool>false</bool>")), 1, 0, 1, 5)]), BOLD)
    result = group("groupBox_11", "Result", layout("QGridLayout", "gridLayout_10", [
        item(label("label_15", "Information", NORMAL), 0, 0),
        item(line("history_info", BOLD + READONLY, "", notr=True), 0, 1, 1, 3),
        item(label("label_14", "Energy P, kWh: ", NORMAL), 1, 0),
        item(line("history_EnergyP", NORMAL + READONLY, "-", notr=True), 1, 1),
        item(label("label_30", "Energy Q, kVarh: ", NORMAL), 1, 2),
        item(line("history_EnergyQ", NORMAL + READONLY, "-", notr=True), 1, 3)]), BOLD)
    history = group("groupBox_8", "History", layout("QGridLayout", "gridLayout_19", [
        item(report, 0, 0, 2, 1), item(picker, 0, 1), item(result, 1, 1)]), BOLD)
    grid = layout("QGridLayout", "gridLayout_21", [
        item(label("label_12", "Electric meter number", BOLD), 0, 0),
        item(line("lineEdit_Number", BOLD + READONLY, "", notr=True), 0, 1),
        item(label("label_13", "Date & time: "), 0, 2),
        item(line("lineEdit_DateTime", minsize(100, 0) + READONLY), 0, 3),
        item(phase, 1, 0, 1, 2),
        item(history, 2, 0, 1, 4)])
    return page("tab_EM", "Electricity meter", "icons8-electricity-meter-40.png", grid, scroll=True)


# ---------------------------------------------------------------- Connection lost
def page_lost():
    red = ('<palette><active><colorrole role="WindowText"><brush brushstyle="SolidPattern">'
           '<color alpha="255"><red>255</red><green>0</green><blue>0</blue></color></brush></colorrole></active>'
           '<inactive><colorrole role="WindowText"><brush brushstyle="SolidPattern">'
           '<color alpha="255"><red>255</red><green>0</green><blue>0</blue></color></brush></colorrole></inactive>'
           '<disabled><colorrole role="WindowText"><brush brushstyle="SolidPattern">'
           '<color alpha="255"><red>120</red><green>120</green><blue>120</blue></color></brush></colorrole>'
           '</disabled></palette>')
    # The side columns share what the text leaves (their stretch): the text and
    # the button stand centred at every width without widening the window.
    grid = layout("QGridLayout", "gridLayout_6", [
        item(spacer("", False, 20, 40), 0, 1),
        item(spacer("", True, 20, 20), 1, 0),
        item(label("label_33", "Connection to device lost!", BOLD + prop("palette", red)), 1, 1),
        item(spacer("", True, 20, 20), 1, 2),
        item(widget("QPushButton", "pushButton_acknowl", prop("text", s("Ok"))), 2, 1),
        item(spacer("", False, 20, 300), 3, 1)], attrs=' rowstretch="0,0,0,1" columnstretch="1,0,1"')
    return page("tab_lost_conn", "", "icons8-monitor_red_x-40.png", grid)


def main():
    top = layout("QHBoxLayout", "horizontalLayout", [
        item(widget("QLabel", "label_ST", minsize(16, 16) + prop("baseSize", size(22, 22)) + prop("text", s("")))),
        item(label("labelName", "Device", BOLD)),
        item(widget("QToolButton", "toolButton_confirm", policy("Fixed", "Fixed") + prop("baseSize", size(22, 22))
                    + prop("toolTip", s("Take control")) + prop("statusTip", s("Take control"))
                    + prop("text", s("..."))
                    + prop("icon", '<iconset><normaloff>'
                                   ':/resource/icons8-подтвердить-40.png</normaloff>'
                                   ':/resource/icons8-подтвердить-40.png</iconset>'))),
        item(widget("QToolButton", "toolButton_openWeb", prop("toolTip", s("Device Web interface"))
                    + prop("statusTip", s("Device Web interface")) + prop("text", s("..."))
                    + prop("icon", '<iconset><normaloff>'
                                   ':/resource/icons8-www-40.png</normaloff>:/resource/icons8-www-40.png</iconset>')))],
        prop("spacing", num(10)), attrs=' stretch="0,1,0,0"')
    # The pages take the height the log view leaves them (the splitter's stretch).
    stretch = prop("sizePolicy", '<sizepolicy hsizetype="Preferred" vsizetype="Expanding"><horstretch>0</horstretch>'
                   '<verstretch>1</verstretch></sizepolicy>')
    tabs = widget("QTabWidget", "tabWidget", stretch + prop("currentIndex", num(0)),
                  page_monitoring() + page_statistics() + page_settings() + page_cts() + page_meter() + page_lost())
    log = widget("QTextEdit", "textEdit", minsize(872, 115) + READONLY)
    splitter = widget("QSplitter", "splitter", prop("orientation", "<enum>Qt::Vertical</enum>"), tabs + log)
    form = widget("QWidget", "XelForm",
                  prop("geometry", "<rect><x>0</x><y>0</y><width>988</width><height>630</height></rect>")
                  # Preferred across: docked in the tab area's scroll area, the
                  # form may be as narrow as its layouts allow.
                  + policy("Preferred", "Preferred") + minsize(988, 107) + prop("baseSize", size(988, 630))
                  + prop("font", "<font><pointsize>8</pointsize></font>")
                  + prop("windowTitle", s("Fill in the device settings")),
                  layout("QGridLayout", "gridLayout_13", [item(top, 0, 0), item(splitter, 1, 0)]))
    # The confirm and bypass buttons' slots match no signal by name: the form
    # connects them by hand (connectFormButtons in xelform_ui.h).
    conns = [("toolButton_openWeb", "clicked()", "on_formOpenWeb()"),
             ("pushButton_5", "clicked()", "on_pushButton_3_clicked()"),
             ("tabWidget", "currentChanged(int)", "tabSelected(int)"),
             ("pushButton_TimeSync", "clicked()", "syncTime()")]
    conns += [("lineEditNm%d" % n, "textEdited(QString)", "sltChangeSetting()") for n in range(1, 5)]
    conns += [("lineEditNm220V1", "textEdited(QString)", "sltChangeSetting()")]
    conns += [("comboBox_Tp%d" % n, "activated(int)", "sltChangeSetting()") for n in range(1, 5)]
    conns += [("checkBox_snd%d" % n, "clicked()", "sltChangeSetting()") for n in range(1, 5)]
    conns += [(n, "editingFinished()", "sltChangeSetting()") for n in
              ["spinBoxTempLwr", "spinBoxHumLwr", "doubleSpinBoxBtrLwr", "spinBoxTempUpr", "spinBoxHumUpr",
               "doubleSpinBoxBtrUpr"]]
    conns += [(n, "activated(int)", "sltChangeSetting()") for n in ["comboBox220V1Cnt", "comboBox220V2Cnt"]]
    conns += [(n, "textEdited(QString)", "sltChangeSetting()") for n in
              ["lineEditNm220V2", "lineEditSettingsObjectName", "lineEditSettingsNetIP", "lineEditSettingsNetMask",
               "lineEditSettingsNetGatewayIP", "lineEditSettingsNetDNS"]]
    conns += [(n, "clicked()", "sltChangeSetting()") for n in
              ["checkBoxSettingsNetDHCP", "checkBoxSettingsProtocolsMonitorEthernet",
               "checkBoxSettingsProtocolsMonitorGPRS", "checkBoxSettingsProtocolsSNMP"]]
    conns += [(n, "textEdited(QString)", "sltChangeSetting()") for n in
              ["lineEditSettingsAuthenticationLogin", "lineEditSettingsAuthenticationPassword",
               "lineEditSettingsAuthenticationLogin_2", "lineEditSettingsAuthenticationPassword_2"]]
    conns += [(n, "clicked()", "sltChangeSetting()") for n in
              ["checkBoxSettingsProtocolsSMTP", "checkBoxSettingsProtocolsTelnet", "checkBoxSettingsProtocolsSMS"]]
    conns += [("pushButton_7", "clicked()", "statReset()"),
              ("pushButton_CTS", "clicked()", "on_pushButton_3_clicked()"),
              ("tableWidget", "itemDoubleClicked(QTableWidgetItem*)", "sltChangeSetting()"),
              ("pushButton_6", "clicked()", "sltCancelData()"),
              ("pushButton_2", "clicked()", "sltCancelData()"),
              ("pushButton_8", "clicked()", "sltCancelData()"),
              ("pushButton_acknowl", "clicked()", "sltAcknowlageLostConnXEL()")]
    tabstops = ["toolButton_confirm"]
    for n in range(1, 5):
        tabstops += ["lineEditNm%d" % n, "toolButton_St%d" % n, "comboBox_Tp%d" % n, "checkBox_snd%d" % n]
    tabstops += ["comboBoxSelect", "spinBoxTim", "ButtonDisPower", "spinBoxTempLwr", "spinBoxTempUpr",
                 "spinBoxHumLwr", "spinBoxHumUpr", "doubleSpinBoxBtrLwr", "doubleSpinBoxBtrUpr",
                 "lineEditNm220V1", "comboBox220V1Cnt", "lineEditNm220V2", "comboBox220V2Cnt",
                 "label_Description", "pushButton_3", "pushButton_2", "tabWidget", "pushButton_TimeSync",
                 "pushButton_7", "lineEditSettingsObjectName", "lineEditSettingsNetIP", "lineEditSettingsNetMask",
                 "lineEditSettingsNetGatewayIP", "lineEditSettingsNetDNS", "lineEditSettingsAuthenticationLogin",
                 "lineEditSettingsAuthenticationPassword", "lineEditSettingsAuthenticationLogin_2",
                 "lineEditSettingsAuthenticationPassword_2", "checkBoxSettingsNetDHCP",
                 "checkBoxSettingsProtocolsMonitorEthernet", "toolButtonSettingsProtocolsMonitorEthernet",
                 "checkBoxSettingsProtocolsMonitorGPRS", "toolButtonSettingsProtocolsMonitorGPRS",
                 "checkBoxSettingsProtocolsSNMP", "toolButtonSettingsProtocolsSNMP",
                 "checkBoxSettingsProtocolsSMTP", "toolButtonSettingsProtocolsSMTP",
                 "checkBoxSettingsProtocolsTelnet", "toolButtonSettingsProtocolsTelnetCOM",
                 "checkBoxSettingsProtocolsSMS", "toolButtonSettingsProtocolsSMS",
                 "pushButton_5", "pushButton_6", "tableWidget", "spinBoxKDT", "pushButton_CTS", "pushButton_8"]
    tabstops += ["radioButton_%d" % n for n in range(1, 9)]
    tabstops += ["dateEdit", "dateEdit_2", "pushButton", "toolButton_openWeb"]
    out.append('<?xml version="1.0" encoding="UTF-8"?>')
    out.append('<ui version="4.0">')
    out.append("<class>XelForm</class>")
    out.append(form)
    out.append("<tabstops>" + "".join("<tabstop>%s</tabstop>" % t for t in tabstops) + "</tabstops>")
    out.append("<customwidgets><customwidget><class>PageScroll</class><extends>QScrollArea</extends>"
               "<header>forms/pagescroll.h</header><container>1</container></customwidget></customwidgets>")
    out.append("<resources/>")
    out.append("<connections>" + "".join(
        "<connection><sender>%s</sender><signal>%s</signal><receiver>XelForm</receiver><slot>%s</slot>"
        "</connection>" % c for c in conns) + "</connections>")
    slots = sorted(set(c[2] for c in conns))
    out.append("<slots>" + "".join("<slot>%s</slot>" % x for x in slots) + "</slots>")
    out.append("</ui>")
    print("\n".join(out))


main()
