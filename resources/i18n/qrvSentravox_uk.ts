<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk_UA">
<context>
    <name>About</name>
    <message>
        <source>About XEL Dozidez</source>
        <translation>Про XEL Dozidez</translation>
    </message>
    <message>
        <source>Copyright (C) Orvantis. All rights reserved.</source>
        <translation>Copyright (C) Orvantis. All rights reserved.</translation>
    </message>
    <message>
        <source>Support:</source>
        <translation>Підтримка:</translation>
    </message>
    <message>
        <source>E-mail: support@orvantis.example</source>
        <translation>E-mail: support@orvantis.example</translation>
    </message>
    <message>
        <source>Phone: +1 555 0100</source>
        <translation>Phone: +1 555 0100</translation>
    </message>
</context>
<context>
    <name>AcceptConfig</name>
    <message>
        <source>Synchronization</source>
        <translation>Синхронізація</translation>
    </message>
    <message>
        <source>synchronization</source>
        <translation>синхронізація</translation>
    </message>
    <message>
        <source>For further work, it is necessary to synchronize the settings 
  in the  device and in the software &quot;XEL Dozidez&quot;</source>
        <translation>Для подальшої роботи необхідно синхронізувати налаштування 
  у пристрої та в програмі &quot;XEL Dozidez&quot;</translation>
    </message>
    <message>
        <source>Select the direction of synchronization settings, or</source>
        <translation>Оберіть напрямок синхронізації налаштувань, або</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>Download settings from the &quot;XEL Dozidez&quot; 
 software to the device</source>
        <translation>Записати налаштування програми 
 &quot;XEL Dozidez&quot; у пристрій</translation>
    </message>
    <message>
        <source>Download settings from the device to the 
 software &quot;XEL Dozidez&quot;</source>
        <translation>Прочитати налаштування пристрою 
 у програму &quot;XEL Dozidez&quot;</translation>
    </message>
    <message>
        <source>Download settings from the &quot;XEL Dozidez&quot;  software to the device</source>
        <translation>Завантажити налаштування з програми &quot;XEL Dozidez&quot; у пристрій</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Download settings from the device to the  software &amp;quot;XEL Dozidez&amp;quot;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Завантажити налаштування з пристрою у програму &amp;quot;XEL Dozidez&amp;quot;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>The settings in the &lt;XEL Dozidez&gt; software are different from those in the 
 </source>
        <translation>Налаштування в програмі &lt;XEL Dozidez&gt; 
 відрізняються від налаштувань у пристрої 
 </translation>
    </message>
</context>
<context>
    <name>AccessibleNames</name>
    <message>
        <source>Alarm</source>
        <translation>Тривога</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Зв&apos;язок втрачено</translation>
    </message>
    <message>
        <source>Communication stopped</source>
        <translation>Зв&apos;язок зупинено</translation>
    </message>
    <message>
        <source>Alarm inside</source>
        <translation>Тривога всередині</translation>
    </message>
    <message>
        <source>Alarm ended, not confirmed</source>
        <translation>Тривога скінчилася, не підтверджена</translation>
    </message>
</context>
<context>
    <name>AddObjWizard</name>
    <message>
        <source>Add new device</source>
        <translation>Додати новий пристрій</translation>
    </message>
    <message>
        <source>Type of device to be added:</source>
        <translation>Тип пристрою, що додається:</translation>
    </message>
    <message>
        <source>Digital VoIP Gateway</source>
        <translation>Цифровий VoIP-шлюз</translation>
    </message>
    <message>
        <source>SFP VoIP Converter</source>
        <translation>SFP VoIP-конвертер</translation>
    </message>
    <message>
        <source>XEL-08</source>
        <translation>XEL-08</translation>
    </message>
    <message>
        <source>Choosing a method for entering parameters for a XEL-08 device:</source>
        <translation>Вибір способу введення параметрів пристрою XEL-08:</translation>
    </message>
    <message>
        <source>Set parameters manually</source>
        <translation>Задати параметри вручну</translation>
    </message>
    <message>
        <source>Copy basic settings from a connected device</source>
        <translation>Скопіювати основні налаштування з підключеного пристрою</translation>
    </message>
    <message>
        <source>Connect to configured device</source>
        <translation>Підключитися до налаштованого пристрою</translation>
    </message>
</context>
<context>
    <name>CalendarClean</name>
    <message>
        <source>Clean database</source>
        <translation>Очищення бази даних</translation>
    </message>
    <message>
        <source>Delete to</source>
        <translation>Видалити до</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Час</translation>
    </message>
</context>
<context>
    <name>DeviceTab</name>
    <message>
        <source>CTS</source>
        <translation>КДТ</translation>
    </message>
    <message>
        <source>Open on the new window</source>
        <translation>Відкрити в новому вікні</translation>
    </message>
    <message>
        <source>Confirm alarm</source>
        <translation>Підтвердити тривогу</translation>
    </message>
    <message>
        <source>WEB interface</source>
        <translation>WEB-інтерфейс</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Історія</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Журнал</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Object</source>
        <translation>Об&apos;єкт</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Object name&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Назва об&apos;єкта&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>Dialog_ParamEthernet</name>
    <message>
        <source>Ethernet Dozidez server setting</source>
        <translation>Налаштування сервера Dozidez через Ethernet</translation>
    </message>
    <message>
        <source>Server address:</source>
        <translation>Адреса сервера:</translation>
    </message>
    <message>
        <source>Server port:</source>
        <translation>Порт сервера:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Зберегти</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
</context>
<context>
    <name>Dialog_ParamGPRS</name>
    <message>
        <source>GPRS Dozidez server parametr</source>
        <translation>Параметри сервера Dozidez через GPRS</translation>
    </message>
    <message>
        <source>Signal level measurement mode:</source>
        <translation>Режим вимірювання рівня сигналу:</translation>
    </message>
    <message>
        <source>APN (GPRS):</source>
        <translation>APN (GPRS):</translation>
    </message>
    <message>
        <source>User name (GPRS):</source>
        <translation>Ім&apos;я користувача (GPRS):</translation>
    </message>
    <message>
        <source>Password (GPRS):</source>
        <translation>Пароль (GPRS):</translation>
    </message>
    <message>
        <source>Dozidez server address:</source>
        <translation>Адреса сервера Dozidez:</translation>
    </message>
    <message>
        <source>Dozidez server port:</source>
        <translation>Порт сервера Dozidez:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Зберегти</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
</context>
<context>
    <name>Dialog_ParamSMS</name>
    <message>
        <source>SMS message settings</source>
        <translation>Налаштування SMS-повідомлень</translation>
    </message>
    <message>
        <source>Phone number 1</source>
        <translation>Номер телефону 1</translation>
    </message>
    <message>
        <source>Phone number 2</source>
        <translation>Номер телефону 2</translation>
    </message>
    <message>
        <source>Events for messaging</source>
        <translation>Події для повідомлень</translation>
    </message>
    <message>
        <source>Humidity sensor</source>
        <translation>Датчик вологості</translation>
    </message>
    <message>
        <source>External temperature sensor</source>
        <translation>Зовнішній датчик температури</translation>
    </message>
    <message>
        <source>Battery voltage</source>
        <translation>Напруга батареї</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Зберегти</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
</context>
<context>
    <name>Dialog_ParamSMTP</name>
    <message>
        <source>Email notification options</source>
        <translation>Параметри сповіщень електронною поштою</translation>
    </message>
    <message>
        <source>Device name:</source>
        <translation>Назва пристрою:</translation>
    </message>
    <message>
        <source>SMTP server address:</source>
        <translation>Адреса SMTP-сервера:</translation>
    </message>
    <message>
        <source>SMTP server port:</source>
        <translation>Порт SMTP-сервера:</translation>
    </message>
    <message>
        <source>Email address of the device:</source>
        <translation>Електронна адреса пристрою:</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>Логін:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Email for notifications #1:</source>
        <translation>Адреса для сповіщень №1:</translation>
    </message>
    <message>
        <source>Email for notifications #2:</source>
        <translation>Адреса для сповіщень №2:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Зберегти</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>Bad  Device email address</source>
        <translation>Хибна електронна адреса пристрою</translation>
    </message>
    <message>
        <source>Bad  email address#1 for notifications</source>
        <translation>Хибна адреса №1 для сповіщень</translation>
    </message>
    <message>
        <source>Bad  email address#2 for notifications</source>
        <translation>Хибна адреса №2 для сповіщень</translation>
    </message>
</context>
<context>
    <name>Dialog_ParamSNMP</name>
    <message>
        <source>Addresses of recipients of SNMP Trap messages </source>
        <translation>Адреси одержувачів повідомлень SNMP Trap </translation>
    </message>
    <message>
        <source>IP address #1:</source>
        <translation>IP-адреса №1:</translation>
    </message>
    <message>
        <source>IP address #2:</source>
        <translation>IP-адреса №2:</translation>
    </message>
    <message>
        <source>IP address #3:</source>
        <translation>IP-адреса №3:</translation>
    </message>
    <message>
        <source>IP address #4:</source>
        <translation>IP-адреса №4:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Зберегти</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
</context>
<context>
    <name>Dialog_Telnet</name>
    <message>
        <source>Serial port setup</source>
        <translation>Налаштування послідовного порту</translation>
    </message>
    <message>
        <source>Baud rate:</source>
        <translation>Швидкість:</translation>
    </message>
    <message>
        <source>9600</source>
        <translation>9600</translation>
    </message>
    <message>
        <source>14400</source>
        <translation>14400</translation>
    </message>
    <message>
        <source>19200</source>
        <translation>19200</translation>
    </message>
    <message>
        <source>38400</source>
        <translation>38400</translation>
    </message>
    <message>
        <source>57600</source>
        <translation>57600</translation>
    </message>
    <message>
        <source>115200</source>
        <translation>115200</translation>
    </message>
    <message>
        <source>Data:</source>
        <translation>Дані:</translation>
    </message>
    <message>
        <source>7 bit</source>
        <translation>7 біт</translation>
    </message>
    <message>
        <source>8 bit</source>
        <translation>8 біт</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>Парність:</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Парна</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Непарна</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Немає</translation>
    </message>
    <message>
        <source>Stop:</source>
        <translation>Стоп:</translation>
    </message>
    <message>
        <source>1 bit</source>
        <translation>1 біт</translation>
    </message>
    <message>
        <source>1.5 bit</source>
        <translation>1,5 біта</translation>
    </message>
    <message>
        <source>2 bit</source>
        <translation>2 біти</translation>
    </message>
    <message>
        <source>Flow control:</source>
        <translation>Керування потоком:</translation>
    </message>
    <message>
        <source>Xon/Xoff</source>
        <translation>Xon/Xoff</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>Апаратне</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Зберегти</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
</context>
<context>
    <name>GatewayBaseFunc</name>
    <message>
        <source>undefined</source>
        <translation>не визначено</translation>
    </message>
    <message>
        <source>unused</source>
        <translation>не використовується</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>скидання</translation>
    </message>
    <message>
        <source>normal</source>
        <translation>норма</translation>
    </message>
    <message>
        <source>aiss</source>
        <translation>aiss</translation>
    </message>
    <message>
        <source>ais16s</source>
        <translation>ais16s</translation>
    </message>
    <message>
        <source>rais</source>
        <translation>rais</translation>
    </message>
    <message>
        <source>(sigint)</source>
        <translation>(sigint)</translation>
    </message>
    <message>
        <source>(sigbus)</source>
        <translation>(sigbus)</translation>
    </message>
    <message>
        <source>(sigsegv)</source>
        <translation>(sigsegv)</translation>
    </message>
    <message>
        <source>(sigpipe)</source>
        <translation>(sigpipe)</translation>
    </message>
    <message>
        <source>(sigterm)</source>
        <translation>(sigterm)</translation>
    </message>
    <message>
        <source>(esCmdReboot)</source>
        <translation>(esCmdReboot)</translation>
    </message>
    <message>
        <source>(esCmdExit)</source>
        <translation>(esCmdExit)</translation>
    </message>
    <message>
        <source>(esCsProg)</source>
        <translation>(esCsProg)</translation>
    </message>
    <message>
        <source>(esCsKern)</source>
        <translation>(esCsKern)</translation>
    </message>
    <message>
        <source>(esSocketErr)</source>
        <translation>(esSocketErr)</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>не визначено</translation>
    </message>
    <message>
        <source>Unused</source>
        <translation>не використовується</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>увімкнено</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>вимкнено</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>скидання</translation>
    </message>
    <message>
        <source>ac0</source>
        <translation>ac0</translation>
    </message>
    <message>
        <source>ac1</source>
        <translation>ac1</translation>
    </message>
    <message>
        <source>extTemp</source>
        <translation>extTemp</translation>
    </message>
    <message>
        <source>intTemp</source>
        <translation>intTemp</translation>
    </message>
    <message>
        <source>(unknow)</source>
        <translation>(невідомо)</translation>
    </message>
    <message>
        <source>exit of the program </source>
        <translation>завершення програми </translation>
    </message>
    <message>
        <source>Media processor #%1 status: </source>
        <translation>стан медіапроцесора №%1: </translation>
    </message>
    <message>
        <source>Media processor status: Unknow</source>
        <translation>стан медіапроцесора: невідомо</translation>
    </message>
    <message>
        <source>unknow</source>
        <translation>невідомо</translation>
    </message>
    <message>
        <source>Load on the #%1 E1 channel exceeded the threshold.</source>
        <translation>навантаження на канал E1 №%1 перевищило поріг.</translation>
    </message>
    <message>
        <source> The load on the SIP channels has exceeded the threshold.</source>
        <translation> навантаження на SIP-канали перевищило поріг.</translation>
    </message>
    <message>
        <source> unknow. </source>
        <translation> невідомий. </translation>
    </message>
</context>
<context>
    <name>GsmModem</name>
    <message>
        <source>No SMS or call for %1: no modem is connected</source>
        <translation>Немає SMS і виклику щодо %1: модем не підключено</translation>
    </message>
    <message>
        <source>Further alarms without SMS or call: %1 (%2); no modem is connected</source>
        <translation>Ще тривог без SMS і виклику: %1 (%2); модем не підключено</translation>
    </message>
    <message>
        <source>GSM modem lost: its AT port did not open again after the modem search. Texts and calls wait until it is connected again</source>
        <translation>GSM-модем втрачено: його AT-порт не відкрився знову після пошуку модемів. Повідомлення та виклики чекають, доки його знову не підключать</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 hung up: no audio from the modem for %3 s</source>
        <translation>Голосовий виклик на телефон %1 щодо %2 завершено: від модему немає звуку %3 с</translation>
    </message>
    <message>
        <source>GSM modem lost: its ports closed while the SMS for %1 was under way. It waits with the other texts until the modem is connected again</source>
        <translation>GSM-модем втрачено: його порти закрилися під час надсилання SMS щодо %1. Воно чекає разом з іншими повідомленнями, доки модем не буде знову підключено</translation>
    </message>
    <message>
        <source>GSM modem lost: its ports closed during the call to phone %1 for %2. The call is made again when the modem is connected again</source>
        <translation>GSM-модем втрачено: його порти закрилися під час виклику на телефон %1 щодо %2. Виклик буде повторено, коли модем знову підключать</translation>
    </message>
    <message>
        <source>GSM modem lost: its ports closed. Texts wait until it is connected again</source>
        <translation>GSM-модем втрачено: його порти закрилися. Повідомлення чекають, доки його знову не підключать</translation>
    </message>
    <message>
        <source>GSM modem switched off: the SMS for %1 wait until it is connected again</source>
        <translation>GSM-модем вимкнено: SMS щодо %1 чекають, доки його знову не підключать</translation>
    </message>
    <message>
        <source>GSM modem switched off: the voice calls for %1 wait until it is connected again</source>
        <translation>GSM-модем вимкнено: голосові виклики щодо %1 чекають, доки його знову не підключать</translation>
    </message>
    <message>
        <source>Phone number %1 is not valid (digits and one leading &quot;+&quot;): it gets no SMS and no call, the first time for %2</source>
        <translation>Номер телефону %1 недійсний (цифри та один «+» на початку): на нього не надсилаються SMS і не здійснюються виклики, уперше щодо %2</translation>
    </message>
    <message>
        <source>SMS for %1 not sent: too many alarm texts are waiting</source>
        <translation>SMS щодо %1 не надіслано: в черзі забагато тривожних повідомлень</translation>
    </message>
    <message>
        <source>SMS for %1 not sent: the modem refused the text mode (%2)</source>
        <translation>SMS щодо %1 не надіслано: модем відхилив текстовий режим (%2)</translation>
    </message>
    <message>
        <source>SMS for %1: the modem refused the UCS2 character set (%2); the text goes in the GSM alphabet, its letters transliterated</source>
        <translation>SMS щодо %1: модем відхилив набір символів UCS2 (%2); повідомлення надсилається в алфавіті GSM, літери транслітеровано</translation>
    </message>
    <message>
        <source>SMS for %1 to phone %2 refused by the modem: %3</source>
        <translation>SMS щодо %1 на телефон %2 відхилено модемом: %3</translation>
    </message>
    <message>
        <source>SMS for %1 to phone %2 not sent: no reply from the modem</source>
        <translation>SMS щодо %1 на телефон %2 не надіслано: модем не відповідає</translation>
    </message>
    <message>
        <source>SMS for %1 not sent: no reply from the modem</source>
        <translation>SMS щодо %1 не надіслано: модем не відповідає</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 given up after %3 attempts</source>
        <translation>Голосовий виклик на телефон %1 щодо %2 припинено після %3 спроб</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 hung up at once: the message file %3 cannot be read (%4); the call counts as answered</source>
        <translation>Голосовий виклик на телефон %1 щодо %2 одразу завершено: не вдається прочитати файл повідомлення %3 (%4); виклик вважається прийнятим</translation>
    </message>
    <message>
        <source>its read has not ended after %1 s</source>
        <translation>його читання не завершилося за %1 с</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>це не звичайний файл</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 hung up: the station quits</source>
        <translation>Голосовий виклик на телефон %1 щодо %2 перервано: станція завершує роботу</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 not made: the station quits</source>
        <translation>Голосовий виклик на телефон %1 щодо %2 не здійснено: станція завершує роботу</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 not answered (calls made: %3); no further call: the station quits</source>
        <translation>Голосовий виклик на телефон %1 щодо %2 без відповіді (здійснено викликів: %3); більше викликів не буде: станція завершує роботу</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 not heard (calls made: %3, without audio from the modem: %4); no further call: the station quits</source>
        <translation>Голосовий виклик на телефон %1 щодо %2 не прослухано (здійснено викликів: %3, без звуку від модему: %4); більше викликів не буде: станція завершує роботу</translation>
    </message>
    <message>
        <source>SMS for %1 to phone %2 not sent: the station quits</source>
        <translation>SMS щодо %1 на телефон %2 не надіслано: станція завершує роботу</translation>
    </message>
    <message>
        <source>Phone number %1 is not valid (digits and one leading &quot;+&quot;): it gets no SMS and no call</source>
        <translation>Номер телефону %1 неправильний (цифри та один &quot;+&quot; на початку): на нього не надсилаються SMS і не телефонують</translation>
    </message>
    <message>
        <source>SMS not sent: the modem refused the text mode (%1)</source>
        <translation>SMS не надіслано: модем відмовився перейти в текстовий режим (%1)</translation>
    </message>
    <message>
        <source>SMS not sent: the modem refused the UCS2 character set (%1)</source>
        <translation>SMS не надіслано: модем відмовився від набору символів UCS2 (%1)</translation>
    </message>
    <message>
        <source>SMS to phone %1 not sent: no reply from the modem; the text is dropped</source>
        <translation>SMS на телефон %1 не надіслано: модем не відповідає; повідомлення відкинуто</translation>
    </message>
    <message>
        <source>SMS not sent: no reply from the modem; the text is dropped</source>
        <translation>SMS не надіслано: модем не відповідає; повідомлення відкинуто</translation>
    </message>
</context>
<context>
    <name>LanguageChange</name>
    <message>
        <source>Changing the language</source>
        <translation>Зміна мови</translation>
    </message>
</context>
<context>
    <name>MailDispatcher</name>
    <message>
        <source>Email sent for %1</source>
        <translation>Лист щодо %1 надіслано</translation>
    </message>
    <message>
        <source>Email for %1 not sent: %2</source>
        <translation>Лист щодо %1 не надіслано: %2</translation>
    </message>
    <message>
        <source>Email for %1 not sent yet: %2; it is tried again in %3 s</source>
        <translation>Лист щодо %1 ще не надіслано: %2; наступна спроба через %3 с</translation>
    </message>
    <message>
        <source>Email for %1 not sent yet: %2; it is tried again now with the changed e-mail settings</source>
        <translation>Лист щодо %1 ще не надіслано: %2; його надсилають знову зараз зі зміненими налаштуваннями пошти</translation>
    </message>
    <message>
        <source>Email for %1 not sent after %2 tries: %3</source>
        <translation>Лист щодо %1 не надіслано після %2 спроб: %3</translation>
    </message>
    <message>
        <source>Email for %1 not sent: the station quits</source>
        <translation>Лист щодо %1 не надіслано: станція завершує роботу</translation>
    </message>
    <message>
        <source>Email for %1 not sent: too many alarm mails are waiting</source>
        <translation>Лист щодо %1 не надіслано: в черзі забагато тривожних листів</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Put back the files the folder lacks, or move the ones named out of it; then start the station again.</source>
        <translation>Поверніть файли, яких бракує в теці, або перенесіть названі з неї; потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be opened.</source>
        <translation>&quot;%1&quot; не вдається відкрити.</translation>
    </message>
    <message>
        <source>XEL Dozidez</source>
        <translation>XEL Dozidez</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>Додати об&apos;єкт</translation>
    </message>
    <message>
        <source>Add new object</source>
        <translation>Додати новий об&apos;єкт</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>Додати пристрій</translation>
    </message>
    <message>
        <source>Add new device</source>
        <translation>Додати новий пристрій</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Змінити</translation>
    </message>
    <message>
        <source>Edit device or object</source>
        <translation>Змінити пристрій або об&apos;єкт</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Видалити</translation>
    </message>
    <message>
        <source>Remove device or object</source>
        <translation>Видалити пристрій або об&apos;єкт</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation>Згорнути</translation>
    </message>
    <message>
        <source>Collapse or expand all branches</source>
        <translation>Згорнути або розгорнути всі гілки</translation>
    </message>
    <message>
        <source>Confirm Alarm</source>
        <translation>Підтвердити тривогу</translation>
    </message>
    <message>
        <source>Confirm all notification events</source>
        <translation>Підтвердити всі події сповіщення</translation>
    </message>
    <message>
        <source>Notification</source>
        <translation>Сповіщення</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Вимкнути звук</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Інформація</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Про програму</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Історія</translation>
    </message>
    <message>
        <source>History and Log</source>
        <translation>Історія та журнал</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Налаштування</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Вийти</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Вихід</translation>
    </message>
    <message>
        <source>Stop/Start communicating</source>
        <translation>Зупинити/відновити зв&apos;язок</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Can&apos;t use port 7754!</source>
        <translation>Неможливо використати порт 7754!</translation>
    </message>
    <message>
        <source>Maybe the application is already running.</source>
        <translation>Можливо, програму вже запущено.</translation>
    </message>
    <message>
        <source>Can&apos;t use port 162</source>
        <translation>Неможливо використати порт 162</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; is in use by another running station.</source>
        <translation>Теку &quot;%1&quot; використовує інша запущена станція.</translation>
    </message>
    <message>
        <source>Only one station may work in a folder at a time.</source>
        <translation>Лише одна станція може працювати в теці водночас.</translation>
    </message>
    <message>
        <source>Expand this branch</source>
        <translation>Розгорнути цю гілку</translation>
    </message>
    <message>
        <source>WEB interface</source>
        <translation>WEB-інтерфейс</translation>
    </message>
    <message>
        <source>&amp;Hide</source>
        <translation>&amp;Сховати</translation>
    </message>
    <message>
        <source>&amp;Expand</source>
        <translation>&amp;Розгорнути</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Вийти</translation>
    </message>
    <message>
        <source>Export to file</source>
        <translation>Експорт у файл</translation>
    </message>
    <message>
        <source>Unable to open file</source>
        <translation>Не вдалося відкрити файл</translation>
    </message>
    <message>
        <source>Unable to write file</source>
        <translation>Не вдалося записати файл</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Попередження</translation>
    </message>
    <message>
        <source> - Stop communication</source>
        <translation> - Зупинити зв&apos;язок</translation>
    </message>
    <message>
        <source>ON-full control, OFF-only monitoring</source>
        <translation>УВІМК. - повне керування, ВИМК. - лише моніторинг</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Охоронний</translation>
    </message>
    <message>
        <source>Firefighter</source>
        <translation>Пожежний</translation>
    </message>
    <message>
        <source>Flooding</source>
        <translation>Затоплення</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Користувацький</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Вологість</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Температура</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Акумулятор</translation>
    </message>
    <message>
        <source>Input 220_1</source>
        <translation>Вхід 220_1</translation>
    </message>
    <message>
        <source>Input 220_2</source>
        <translation>Вхід 220_2</translation>
    </message>
    <message>
        <source>Delete this object and all associated devices: %1?</source>
        <translation>Видалити цей об&apos;єкт і всі пов&apos;язані пристрої: %1?</translation>
    </message>
    <message>
        <source>Delete the device and all related data in the database %1?</source>
        <translation>Видалити пристрій і всі пов&apos;язані з ним дані в базі даних %1?</translation>
    </message>
    <message>
        <source>Move object &lt;b&gt;%1&lt;/b&gt;&lt;br&gt; to object &lt;b&gt;%2&lt;/b&gt;?</source>
        <translation>Перемістити об&apos;єкт &lt;b&gt;%1&lt;/b&gt;&lt;br&gt; до об&apos;єкта &lt;b&gt;%2&lt;/b&gt;?</translation>
    </message>
    <message>
        <source>Move device &lt;b&gt;%1&lt;/b&gt;&lt;br&gt; to object &lt;b&gt;%2&lt;/b&gt;?</source>
        <translation>Перемістити пристрій &lt;b&gt;%1&lt;/b&gt;&lt;br&gt; до об&apos;єкта &lt;b&gt;%2&lt;/b&gt;?</translation>
    </message>
    <message>
        <source>Move the device</source>
        <translation>Переміщення пристрою</translation>
    </message>
    <message>
        <source>Add objects</source>
        <translation>Додавання об&apos;єктів</translation>
    </message>
    <message>
        <source>Edit device</source>
        <translation>Зміна пристрою</translation>
    </message>
    <message>
        <source>Edit objects</source>
        <translation>Зміна об&apos;єктів</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Помилка</translation>
    </message>
    <message>
        <source>GENERAL MESSAGE - </source>
        <translation>ЗАГАЛЬНЕ ПОВІДОМЛЕННЯ - </translation>
    </message>
    <message>
        <source>Error open the database</source>
        <translation>Помилка відкриття бази даних</translation>
    </message>
    <message>
        <source>The write-ahead log &quot;%1&quot; beside the database does not belong to it: it was left by another database, or by this one before a copy was put back over it. Nothing has been changed. To start with the database as it is, move &quot;%1&quot; and &quot;%2&quot; out of the folder.</source>
        <translation>Журнал попереднього запису &quot;%1&quot; поруч із базою даних їй не належить: його залишила інша база даних або ця сама до того, як поверх неї повернули копію. Нічого не змінено. Щоб запустити станцію з базою даних у її теперішньому стані, перенесіть &quot;%1&quot; і &quot;%2&quot; з цієї теки.</translation>
    </message>
    <message>
        <source>The disk that holds the database is full: the station could store no event. Nothing has been changed. Make room on the disk and start the station again.</source>
        <translation>Диск, на якому лежить база даних, заповнено: станція не змогла б зберегти жодної події. Нічого не змінено. Звільніть місце на диску і запустіть станцію знову.</translation>
    </message>
    <message>
        <source>Error create the database</source>
        <translation>Помилка створення бази даних</translation>
    </message>
    <message>
        <source>Error work the database</source>
        <translation>Помилка роботи з базою даних</translation>
    </message>
    <message>
        <source>Error write to database</source>
        <translation>Помилка запису до бази даних</translation>
    </message>
    <message>
        <source>Error update database</source>
        <translation>Помилка оновлення бази даних</translation>
    </message>
    <message>
        <source>Error update xeldevice database</source>
        <translation>Помилка оновлення таблиці пристроїв XEL бази даних</translation>
    </message>
    <message>
        <source>Error add column to the database</source>
        <translation>Помилка додавання стовпця до бази даних</translation>
    </message>
    <message>
        <source>Error update xeldata database</source>
        <translation>Помилка оновлення таблиці xeldata бази даних</translation>
    </message>
    <message>
        <source>Error work with the database</source>
        <translation>Помилка роботи з базою даних</translation>
    </message>
    <message>
        <source>Error delete from the database</source>
        <translation>Помилка видалення з бази даних</translation>
    </message>
    <message>
        <source>Error select from the database</source>
        <translation>Помилка вибірки з бази даних</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>видалено</translation>
    </message>
    <message>
        <source>Events cannot be stored in the database; they are kept and written as soon as the database accepts them again.</source>
        <translation>Події не вдається зберегти в базі даних; вони зберігаються в пам&apos;яті й будуть записані, щойно база даних знову їх прийме.</translation>
    </message>
    <message>
        <source>Events are stored in the database again; %1 kept events were written.</source>
        <translation>Події знову зберігаються в базі даних; записано %1 збережених подій.</translation>
    </message>
    <message>
        <source>%1 events wait to be stored and no more can be kept: newer events are lost until the database accepts events again.</source>
        <translation>%1 подій чекають на збереження, і більше зберігати в пам&apos;яті неможливо: новіші події втрачаються, доки база даних знову не прийматиме події.</translation>
    </message>
    <message>
        <source>The database file is damaged and takes no more events. They are kept in memory only, up to %1, and are lost when the station ends.</source>
        <translation>Файл бази даних пошкоджено, і він більше не приймає подій. Вони зберігаються лише в пам&apos;яті, до %1, і будуть втрачені, коли станція завершить роботу.</translation>
    </message>
    <message>
        <source>The database file is damaged: the change of the tree is not stored in it.</source>
        <translation>Файл бази даних пошкоджено: зміну дерева в ньому не збережено.</translation>
    </message>
    <message>
        <source>The database file is damaged: no events are deleted from it.</source>
        <translation>Файл бази даних пошкоджено: події з нього не видаляються.</translation>
    </message>
    <message>
        <source>The database file is damaged: no copy of it is made; the copies made before are kept.</source>
        <translation>Файл бази даних пошкоджено: його копію не створено; раніше створені копії збережено.</translation>
    </message>
    <message>
        <source>The rolling check of the database file cannot make its steps: %1</source>
        <translation>Поетапна перевірка файлу бази даних не може виконати свої кроки: %1</translation>
    </message>
    <message>
        <source>The rolling check of the database file makes its steps again.</source>
        <translation>Поетапна перевірка файлу бази даних знову виконує свої кроки.</translation>
    </message>
    <message>
        <source>The rolling check of the database file reads every table and index again.</source>
        <translation>Поетапна перевірка файлу бази даних знову читає всі таблиці та індекси.</translation>
    </message>
    <message>
        <source>The rolling check of the database file leaves out: %1</source>
        <translation>Поетапна перевірка файлу бази даних пропускає: %1</translation>
    </message>
    <message>
        <source>The database file could not be checked: no copy of it is made now.</source>
        <translation>Файл бази даних не вдалося перевірити: його копію зараз не створено.</translation>
    </message>
    <message>
        <source>The database file is damaged: the history cannot be read from it.</source>
        <translation>Файл бази даних пошкоджено: історію з нього прочитати неможливо.</translation>
    </message>
    <message>
        <source>The database file is damaged: the history cannot be exported.</source>
        <translation>Файл бази даних пошкоджено: історію експортувати неможливо.</translation>
    </message>
    <message>
        <source>%1 events are kept in memory and no more can be kept: newer events are lost.</source>
        <translation>%1 подій зберігається в пам&apos;яті, і більше зберігати неможливо: новіші події втрачаються.</translation>
    </message>
    <message>
        <source>%1 newer events could not be kept and are lost.</source>
        <translation>%1 новіших подій не вдалося зберегти, їх втрачено.</translation>
    </message>
    <message>
        <source>%1 events wait to be stored in the database; they will be lost if the station quits now.</source>
        <translation>%1 подій чекають на збереження в базі даних; якщо станція завершить роботу зараз, їх буде втрачено.</translation>
    </message>
    <message>
        <source>SMS texts, calls or emails of these alarms have not gone out yet: %1. What has not gone out a few seconds after the quit is not sent.</source>
        <translation>SMS, виклики або листи цих тривог ще не надіслано: %1. Те, що не буде надіслано протягом кількох секунд після виходу, не надсилається.</translation>
    </message>
    <message>
        <source>No keyring keeps passwords here: the e-mail password and the SNMP communities are kept in the settings file, readable by you only.</source>
        <translation>Сховища ключів для паролів немає: пароль пошти та спільноти SNMP зберігаються у файлі налаштувань, який можете читати лише ви.</translation>
    </message>
    <message>
        <source>Error insert to the database</source>
        <translation>Помилка запису в базу даних</translation>
    </message>
    <message>
        <source>unable to copy file &quot;%1&quot; (%2)</source>
        <translation>не вдалося скопіювати файл &quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>unable to remove file &quot;%1&quot;</source>
        <translation>не вдалося видалити файл &quot;%1&quot;</translation>
    </message>
    <message>
        <source>unable to copy file &quot;%1&quot;</source>
        <translation>не вдалося скопіювати файл &quot;%1&quot;</translation>
    </message>
    <message>
        <source>The object &quot;%1&quot; that this device was to be added to has been removed. Add the device under &quot;%2&quot;?</source>
        <translation>Об&apos;єкт &quot;%1&quot;, до якого мав бути доданий цей пристрій, видалено. Додати пристрій до &quot;%2&quot;?</translation>
    </message>
    <message>
        <source>XEL-08 link: identity %1 of %2 is claimed from %3 while linked from %4; two devices may report the same identity, and each new connection takes the link</source>
        <translation>Канал XEL-08: ідентифікатор %1 пристрою %2 заявлено з адреси %3, поки канал встановлено з адреси %4; можливо, два пристрої мають однаковий ідентифікатор, і кожне нове з&apos;єднання забирає канал</translation>
    </message>
    <message>
        <source>XEL-08 link: new device with identity %1 from %2 refused: %3 devices added by the link are stored, the most allowed; further new devices are refused until one of them is removed or given an address</source>
        <translation>Канал XEL-08: новий пристрій з ідентифікатором %1 з адреси %2 відхилено: збережено пристроїв, доданих каналом: %3, це найбільше дозволене число; подальші нові пристрої відхилятимуться, доки один із них не буде видалено або він не отримає адресу</translation>
    </message>
    <message>
        <source>The database file &quot;%1&quot; is damaged. It is kept for repair, unchanged, as &quot;%2&quot; in the same folder (with its write-ahead log), and a new &quot;%1&quot; with the tree and the XEL-08 settings takes the events from now on.</source>
        <translation>Файл бази даних &quot;%1&quot; пошкоджено. Його збережено для відновлення без змін як &quot;%2&quot; у тій самій теці (разом із журналом попереднього запису), а події відтепер приймає новий &quot;%1&quot; з деревом і налаштуваннями XEL-08.</translation>
    </message>
    <message>
        <source>The %1 events kept in memory since the damage was found are written into it.</source>
        <translation>Події, що зберігалися в пам&apos;яті після виявлення пошкодження (%1), записуються в нього.</translation>
    </message>
    <message>
        <source>The README (&quot;The database&quot;) says how to join or repair them.</source>
        <translation>Як об&apos;єднати або відновити їх, описано в README (розділ &quot;The database&quot;).</translation>
    </message>
    <message>
        <source>Hide the tab area</source>
        <translation>Сховати область вкладок</translation>
    </message>
    <message>
        <source>Show the tab area</source>
        <translation>Показати область вкладок</translation>
    </message>
    <message>
        <source>The backup folder &quot;%1&quot; does not exist: no copy of the database is made in it. The folders are listed under &quot;Back up to:&quot; in the settings (page &quot;Database&quot;).</source>
        <translation>Теки резервних копій &quot;%1&quot; немає: копію бази даних у ній не створено. Теки перелічено в &quot;Резервні копії в:&quot; у налаштуваннях (сторінка &quot;База даних&quot;).</translation>
    </message>
    <message>
        <source>Database copy</source>
        <translation>Копія бази даних</translation>
    </message>
</context>
<context>
    <name>Notification</name>
    <message>
        <source>Alarm Notification</source>
        <translation>Сповіщення про тривоги</translation>
    </message>
    <message>
        <source>Modems</source>
        <translation>Модеми</translation>
    </message>
    <message>
        <source>Interfaces</source>
        <translation>Інтерфейси</translation>
    </message>
    <message>
        <source>Select modem:</source>
        <translation>Виберіть модем:</translation>
    </message>
    <message>
        <source>Phone number: </source>
        <translation>Номер телефону: </translation>
    </message>
    <message>
        <source>IMEI:</source>
        <translation>IMEI:</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Підключити</translation>
    </message>
    <message>
        <source>Numbers for notification</source>
        <translation>Номери для сповіщення</translation>
    </message>
    <message>
        <source>SMS</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>Call</source>
        <translation>Виклик</translation>
    </message>
    <message>
        <source>Phone number 1</source>
        <translation>Номер телефону 1</translation>
    </message>
    <message>
        <source>Phone number 2</source>
        <translation>Номер телефону 2</translation>
    </message>
    <message>
        <source>Phone number 3</source>
        <translation>Номер телефону 3</translation>
    </message>
    <message>
        <source>Calls follow each phone&apos;s own Call box on the Modems page.</source>
        <translation>Виклики отримують ті телефони, у яких на сторінці «Модеми» позначено власний прапорець «Виклик».</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Пошта</translation>
    </message>
    <message>
        <source>Send Email</source>
        <translation>Надсилати листи</translation>
    </message>
    <message>
        <source>SMTP-server:</source>
        <translation>SMTP-сервер:</translation>
    </message>
    <message>
        <source>Server port:</source>
        <translation>Порт сервера:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Ім&apos;я користувача:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Recipient:</source>
        <translation>Одержувач:</translation>
    </message>
    <message>
        <source>VoIP Gateway</source>
        <translation>VoIP-шлюз</translation>
    </message>
    <message>
        <source>E1 port error</source>
        <translation>Помилка порту E1</translation>
    </message>
    <message>
        <source>D channel error</source>
        <translation>Помилка D-каналу</translation>
    </message>
    <message>
        <source>Ethernet error</source>
        <translation>Помилка Ethernet</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Зв&apos;язок втрачено</translation>
    </message>
    <message>
        <source>Loop #1</source>
        <translation>Шлейф №1</translation>
    </message>
    <message>
        <source>Loop #2</source>
        <translation>Шлейф №2</translation>
    </message>
    <message>
        <source>Loop #3</source>
        <translation>Шлейф №3</translation>
    </message>
    <message>
        <source>Loop #4</source>
        <translation>Шлейф №4</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Вологість</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Температура</translation>
    </message>
    <message>
        <source>Battery voltage</source>
        <translation>Напруга батареї</translation>
    </message>
    <message>
        <source>Input 220V #1</source>
        <translation>Вхід 220 В №1</translation>
    </message>
    <message>
        <source>Input 220V #2</source>
        <translation>Вхід 220 В №2</translation>
    </message>
    <message>
        <source>CTS</source>
        <translation>КДТ</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Зберегти</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>Searching for modems...</source>
        <translation>Пошук модемів...</translation>
    </message>
    <message>
        <source>No modems</source>
        <translation>Модемів немає</translation>
    </message>
    <message>
        <source>Phone number %1 may hold only digits and one leading &quot;+&quot;: it gets no SMS and no call</source>
        <translation>Номер телефону %1 може містити лише цифри й один початковий «+»: на нього не надсилаються SMS і не здійснюються виклики</translation>
    </message>
    <message>
        <source>%1: the alarms get no email</source>
        <translation>%1: листи про тривоги не надсилаються</translation>
    </message>
    <message>
        <source>Saved. These fields cannot be used:</source>
        <translation>Збережено. Ці поля не можна використати:</translation>
    </message>
    <message>
        <source>The e-mail settings must not contain line breaks</source>
        <translation>Налаштування пошти не можуть містити переходів на новий рядок</translation>
    </message>
    <message>
        <source>The modem&apos;s ports did not open</source>
        <translation>Порти модему не відкрилися</translation>
    </message>
</context>
<context>
    <name>OtherPrograms</name>
    <message>
        <source>%1 (process %2)</source>
        <translation>%1 (процес %2)</translation>
    </message>
    <message>
        <source>process %1</source>
        <translation>процес %1</translation>
    </message>
    <message>
        <source>a program whose process the system does not name</source>
        <translation>програма, процес якої система не називає</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source> - E1 Port %1 failed</source>
        <translation> - Збій порту E1 %1</translation>
    </message>
    <message>
        <source> - E1 Port %1 restored</source>
        <translation> - Порт E1 %1 відновлено</translation>
    </message>
    <message>
        <source> - Status of the D channel #%1 failed</source>
        <translation> - Збій стану D-каналу №%1</translation>
    </message>
    <message>
        <source> - Status of the D channel #%1 restore</source>
        <translation> - Стан D-каналу №%1 відновлено</translation>
    </message>
    <message>
        <source> - Ethernet Port %1 failed</source>
        <translation> - Збій порту Ethernet %1</translation>
    </message>
    <message>
        <source> - Ethernet Port %1 restored</source>
        <translation> - Порт Ethernet %1 відновлено</translation>
    </message>
    <message>
        <source> - Connection to device lost</source>
        <translation> - Зв&apos;язок із пристроєм втрачено</translation>
    </message>
    <message>
        <source> - Connection to device restored</source>
        <translation> - Зв&apos;язок із пристроєм відновлено</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Undefined</source>
        <translation> - Trap: зміна стану інтерфейсу E1 №%1: не визначено</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Unused</source>
        <translation> - Trap: зміна стану інтерфейсу E1 №%1: не використовується</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Reset</source>
        <translation> - Trap: зміна стану інтерфейсу E1 №%1: скидання</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Normal</source>
        <translation> - Trap: зміна стану інтерфейсу E1 №%1: норма</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Loss</source>
        <translation> - Trap: зміна стану інтерфейсу E1 №%1: втрата сигналу</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Aiss</source>
        <translation> - Trap: зміна стану інтерфейсу E1 №%1: AIS</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Ais16s</source>
        <translation> - Trap: зміна стану інтерфейсу E1 №%1: AIS16</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Rais</source>
        <translation> - Trap: зміна стану інтерфейсу E1 №%1: RAI</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Unknow</source>
        <translation> - Trap: зміна стану інтерфейсу E1 №%1: невідомо</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the D channel #%1 Undefined</source>
        <translation> - Trap: зміна стану D-каналу №%1: не визначено</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the D channel #%1 Unused</source>
        <translation> - Trap: зміна стану D-каналу №%1: не використовується</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the D channel #%1 Up</source>
        <translation> - Trap: зміна стану D-каналу №%1: увімкнено</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the D channel #%1 Down</source>
        <translation> - Trap: зміна стану D-каналу №%1: вимкнено</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the D channel #%1 Reset</source>
        <translation> - Trap: зміна стану D-каналу №%1: скидання</translation>
    </message>
    <message>
        <source> - Trap: ac0 temperature is higher than the threshold.</source>
        <translation> - Trap: температура ac0 вища за поріг.</translation>
    </message>
    <message>
        <source> - Trap: ac1 temperature is higher than the threshold.</source>
        <translation> - Trap: температура ac1 вища за поріг.</translation>
    </message>
    <message>
        <source> - Trap: extTemp temperature is higher than the threshold.</source>
        <translation> - Trap: зовнішня температура (extTemp) вища за поріг.</translation>
    </message>
    <message>
        <source> - Trap: intTemp temperature is higher than the threshold.</source>
        <translation> - Trap: внутрішня температура (intTemp) вища за поріг.</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (sigint)</source>
        <translation> - Trap: завершення програми (sigint)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (sigbus)</source>
        <translation> - Trap: завершення програми (sigbus)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (sigsegv)</source>
        <translation> - Trap: завершення програми (sigsegv)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (sigpipe)</source>
        <translation> - Trap: завершення програми (sigpipe)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (sigterm)</source>
        <translation> - Trap: завершення програми (sigterm)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (esCmdReboot)</source>
        <translation> - Trap: завершення програми (esCmdReboot)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (esCmdExit)</source>
        <translation> - Trap: завершення програми (esCmdExit)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (esCsProg)</source>
        <translation> - Trap: завершення програми (esCsProg)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (esCsKern)</source>
        <translation> - Trap: завершення програми (esCsKern)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (esSocketErr)</source>
        <translation> - Trap: завершення програми (esSocketErr)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (unknow)</source>
        <translation> - Trap: завершення програми (невідома причина)</translation>
    </message>
    <message>
        <source> - Trap: Media processor #0 status: Disable</source>
        <translation> - Trap: стан медіапроцесора №0: вимкнено</translation>
    </message>
    <message>
        <source> - Trap: Media processor #0 status: Enable</source>
        <translation> - Trap: стан медіапроцесора №0: увімкнено</translation>
    </message>
    <message>
        <source> - Trap: Media processor #1 status: Disable</source>
        <translation> - Trap: стан медіапроцесора №1: вимкнено</translation>
    </message>
    <message>
        <source> - Trap: Media processor #1 status: Enable</source>
        <translation> - Trap: стан медіапроцесора №1: увімкнено</translation>
    </message>
    <message>
        <source> - Trap: Media processor status: Unknow</source>
        <translation> - Trap: стан медіапроцесора: невідомо</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is in an inactive state</source>
        <translation> - Шлейф %1 (%2) у неактивному стані</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is in the normal state</source>
        <translation> - Шлейф %1 (%2) у нормальному стані</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is went into alarm state</source>
        <translation> - Шлейф %1 (%2) перейшов у стан тривоги</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is in a state of fire alarm</source>
        <translation> - Шлейф %1 (%2) у стані пожежної тривоги</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is in a state of &quot;flooding&quot;</source>
        <translation> - Шлейф %1 (%2) у стані «затоплення»</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is damaged</source>
        <translation> - Шлейф %1 (%2) пошкоджено</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is in an undefined state</source>
        <translation> - Шлейф %1 (%2) у невизначеному стані</translation>
    </message>
    <message>
        <source> - Humidity sensor inactive</source>
        <translation> - Датчик вологості неактивний</translation>
    </message>
    <message>
        <source> - Alarm! Humidity went beyond</source>
        <translation> - Тривога! Вологість вийшла за межі</translation>
    </message>
    <message>
        <source> - Humidity within the specified thresholds</source>
        <translation> - Вологість у заданих межах</translation>
    </message>
    <message>
        <source> - Temperature sensor inactive</source>
        <translation> - Датчик температури неактивний</translation>
    </message>
    <message>
        <source> - Alarm! The temperature went beyond</source>
        <translation> - Тривога! Температура вийшла за межі</translation>
    </message>
    <message>
        <source> - Temperature within the specified thresholds</source>
        <translation> - Температура у заданих межах</translation>
    </message>
    <message>
        <source> - Battery voltage within the specified threshold</source>
        <translation> - Напруга акумулятора у заданих межах</translation>
    </message>
    <message>
        <source> - Alarm! The battery voltage is out of range</source>
        <translation> - Тривога! Напруга акумулятора поза межами</translation>
    </message>
    <message>
        <source> - Voltage present 220 V input #%1 (%2) - Norm state</source>
        <translation> - Наявність напруги 220 В, вхід №%1 (%2) - норма</translation>
    </message>
    <message>
        <source> - Voltage present 220 V input #%1 (%2) - Alarm state</source>
        <translation> - Наявність напруги 220 В, вхід №%1 (%2) - тривога</translation>
    </message>
    <message>
        <source> - Voltage present 220 V input #%1 (%2) - Inactive state</source>
        <translation> - Наявність напруги 220 В, вхід №%1 (%2) - неактивний</translation>
    </message>
    <message>
        <source> - Trap: Crossing the humidity threshold</source>
        <translation> - Trap: перетин порогу вологості</translation>
    </message>
    <message>
        <source> - Trap: Alarm! Crossing the temperature threshold</source>
        <translation> - Trap: тривога! Перетин порогу температури</translation>
    </message>
    <message>
        <source> - Trap: Crossing battery voltage threshold</source>
        <translation> - Trap: перетин порогу напруги акумулятора</translation>
    </message>
    <message>
        <source>no value</source>
        <translation>немає значення</translation>
    </message>
    <message>
        <source> - Trap: Voltage present 220 V input #%1: Disconnected state</source>
        <translation> - Trap: наявність напруги 220 В, вхід №%1: відключено</translation>
    </message>
    <message>
        <source> - Trap: Changing the status of the sensor 220V input #%1: On</source>
        <translation> - Trap: зміна стану датчика входу 220 В №%1: увімк.</translation>
    </message>
    <message>
        <source> - Trap: Changing the status of the sensor 220V input #%1: Off</source>
        <translation> - Trap: зміна стану датчика входу 220 В №%1: вимк.</translation>
    </message>
    <message>
        <source> - Trap: Change of loop condition #%1: Disconnected</source>
        <translation> - Trap: зміна стану шлейфу №%1: відключено</translation>
    </message>
    <message>
        <source> - Trap: Change of loop condition #%1: Norm</source>
        <translation> - Trap: зміна стану шлейфу №%1: норма</translation>
    </message>
    <message>
        <source> - Trap: Change of loop condition #%1: Alarm</source>
        <translation> - Trap: зміна стану шлейфу №%1: тривога</translation>
    </message>
    <message>
        <source> - Trap: Change of loop condition #%1: Fire</source>
        <translation> - Trap: зміна стану шлейфу №%1: пожежа</translation>
    </message>
    <message>
        <source> - Trap: Change of loop condition #%1: Flooding</source>
        <translation> - Trap: зміна стану шлейфу №%1: затоплення</translation>
    </message>
    <message>
        <source> - Trap: Change of loop condition #%1: Damage</source>
        <translation> - Trap: зміна стану шлейфу №%1: пошкодження</translation>
    </message>
    <message>
        <source> - (User command) Stop communication</source>
        <translation> - (Команда оператора) Зупинити зв&apos;язок</translation>
    </message>
    <message>
        <source> - (User command) Restore communication</source>
        <translation> - (Команда оператора) Відновити зв&apos;язок</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) bypass mode enabled</source>
        <translation> - Шлейф %1 (%2): режим обходу увімкнено</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) bypass mode disabled</source>
        <translation> - Шлейф %1 (%2): режим обходу вимкнено</translation>
    </message>
    <message>
        <source> - Device type did not match</source>
        <translation> - Тип пристрою не збігся</translation>
    </message>
    <message>
        <source> - CTS #%1(%2) inactive </source>
        <translation> - КДТ №%1(%2) неактивний </translation>
    </message>
    <message>
        <source> - CTS #%1(%2) the temperature went beyond</source>
        <translation> - КДТ №%1(%2): температура вийшла за межі</translation>
    </message>
    <message>
        <source> - CTS #%1(%2) is in the normal state </source>
        <translation> - КДТ №%1(%2) у нормальному стані </translation>
    </message>
    <message>
        <source> - Trap: Ammount of free memory is &lt; threshold.</source>
        <translation> - Trap: обсяг вільної пам&apos;яті менший за поріг.</translation>
    </message>
    <message>
        <source> - Trap: Load on the #%1 E1 channel exceeded the threshold.</source>
        <translation> - Trap: навантаження на канал E1 №%1 перевищило поріг.</translation>
    </message>
    <message>
        <source> - Trap: The load on the SIP channels has exceeded the threshold.</source>
        <translation> - Trap: навантаження на SIP-канали перевищило поріг.</translation>
    </message>
    <message>
        <source> - Trap: CTS #%1(%2) crossing the temperature threshold</source>
        <translation> - Trap: КДТ №%1(%2): перетин порогу температури</translation>
    </message>
    <message>
        <source>Are you sure you want to delete </source>
        <translation>Ви дійсно бажаєте видалити </translation>
    </message>
    <message>
        <source>the event history before</source>
        <translation>історію подій до</translation>
    </message>
    <message>
        <source>Clean database</source>
        <translation>Очищення бази даних</translation>
    </message>
    <message>
        <source>Systray</source>
        <translation>Системний лоток</translation>
    </message>
    <message>
        <source>I couldn&apos;t detect any system tray on this system.</source>
        <translation>Не вдалося виявити системний лоток у цій системі.</translation>
    </message>
    <message>
        <source>Confirm all alarms?</source>
        <translation>Підтвердити всі тривоги?</translation>
    </message>
    <message>
        <source>A device with such an IP address already exists, continue?</source>
        <translation>Пристрій з такою IP-адресою вже існує, продовжити?</translation>
    </message>
    <message>
        <source>Quit the application?</source>
        <translation>Вийти з програми?</translation>
    </message>
    <message>
        <source>Reboot device?</source>
        <translation>Перезавантажити пристрій?</translation>
    </message>
    <message>
        <source>The changes you made will be lost, continue?</source>
        <translation>Внесені зміни буде втрачено, продовжити?</translation>
    </message>
    <message>
        <source>XEL Dozidez</source>
        <translation>XEL Dozidez</translation>
    </message>
    <message>
        <source>IP address already exists</source>
        <translation>Така IP-адреса вже існує</translation>
    </message>
    <message>
        <source>Bad IP address</source>
        <translation>Неправильна IP-адреса</translation>
    </message>
    <message>
        <source>LOSS</source>
        <translation>ВТРАТА</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>увімкнено</translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>вимкнено</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface # </source>
        <translation> - Trap: зміна стану інтерфейсу E1 № </translation>
    </message>
    <message>
        <source> - Trap: Change the status of the D channel #</source>
        <translation> - Trap: зміна стану D-каналу №</translation>
    </message>
    <message>
        <source> - Trap: Crossing the temperature threshold: </source>
        <translation> - Trap: перетин температурного порогу: </translation>
    </message>
    <message>
        <source>Inactive</source>
        <translation>Неактивний</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Тривога</translation>
    </message>
    <message>
        <source>Firefighter</source>
        <translation>Пожежний</translation>
    </message>
    <message>
        <source>Flooding</source>
        <translation>Затоплення</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>УВІМК.</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>ВИМК.</translation>
    </message>
    <message>
        <source>Norm</source>
        <translation>Норма</translation>
    </message>
    <message>
        <source> unknow. </source>
        <translation> невідома. </translation>
    </message>
</context>
<context>
    <name>SettingDialog</name>
    <message>
        <source>Settings</source>
        <translation>Налаштування</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Загальні</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Вигляд</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Розмір шрифту</translation>
    </message>
    <message>
        <source>Icon size</source>
        <translation>Розмір значків</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Мова</translation>
    </message>
    <message>
        <source>Current language:</source>
        <translation>Поточна мова:</translation>
    </message>
    <message>
        <source>Polling interval</source>
        <translation>Інтервал опитування</translation>
    </message>
    <message>
        <source>  For all types of devices</source>
        <translation>  Для всіх типів пристроїв</translation>
    </message>
    <message>
        <source>Seconds:</source>
        <translation>Секунд:</translation>
    </message>
    <message>
        <source>Digital VoIP Gateway</source>
        <translation>Цифровий VoIP-шлюз</translation>
    </message>
    <message>
        <source>SFP VoIP Converter</source>
        <translation>SFP VoIP-конвертер</translation>
    </message>
    <message>
        <source>Number of repetitions</source>
        <translation>Кількість повторів</translation>
    </message>
    <message>
        <source>Time-out</source>
        <translation>Час очікування</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>База даних</translation>
    </message>
    <message>
        <source>Database file:</source>
        <translation>Файл бази даних:</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>Очистити</translation>
    </message>
    <message>
        <source>Back up to:</source>
        <translation>Резервні копії в:</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Додати...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Видалити</translation>
    </message>
    <message>
        <source>Manual copy database_descr_dd_MM_yy__hh_mm_ss</source>
        <translation>Ручна копія database_descr_dd_MM_yy__hh_mm_ss</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Опис:</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Створити</translation>
    </message>
    <message>
        <source>Scheduler</source>
        <translation>Планувальник</translation>
    </message>
    <message>
        <source>Automatic copy creation</source>
        <translation>Автоматичне створення копій</translation>
    </message>
    <message>
        <source>Period:</source>
        <translation>Період:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Час:</translation>
    </message>
    <message>
        <source>Mo</source>
        <translation>Пн</translation>
    </message>
    <message>
        <source>Tu</source>
        <translation>Вт</translation>
    </message>
    <message>
        <source>We</source>
        <translation>Ср</translation>
    </message>
    <message>
        <source>Th</source>
        <translation>Чт</translation>
    </message>
    <message>
        <source>Fr</source>
        <translation>Пт</translation>
    </message>
    <message>
        <source>Sa</source>
        <translation>Сб</translation>
    </message>
    <message>
        <source>Su</source>
        <translation>Нд</translation>
    </message>
    <message>
        <source>Automatically delete the previous copy</source>
        <translation>Автоматично видаляти попередню копію</translation>
    </message>
    <message>
        <source>Older than 1 week</source>
        <translation>Старіші за 1 тиждень</translation>
    </message>
    <message>
        <source>Older than 1 month</source>
        <translation>Старіші за 1 місяць</translation>
    </message>
    <message>
        <source>Older than 3 month</source>
        <translation>Старіші за 3 місяці</translation>
    </message>
    <message>
        <source>Older than 6 month</source>
        <translation>Старіші за 6 місяців</translation>
    </message>
    <message>
        <source>Older than 1 year</source>
        <translation>Старіші за 1 рік</translation>
    </message>
    <message>
        <source>Automatically cleaning history</source>
        <translation>Автоматичне очищення історії</translation>
    </message>
    <message>
        <source>Everyday</source>
        <translation>Щодня</translation>
    </message>
    <message>
        <source>By days</source>
        <translation>За днями</translation>
    </message>
    <message>
        <source>Once a month</source>
        <translation>Раз на місяць</translation>
    </message>
    <message>
        <source>Day:</source>
        <translation>День:</translation>
    </message>
    <message>
        <source>Changing the language</source>
        <translation>Зміна мови</translation>
    </message>
    <message>
        <source>Changing the language will take effect 
 after the program is restarted!</source>
        <translation>Зміна мови набуде чинності 
 після перезапуску програми!</translation>
    </message>
    <message>
        <source>Open Directory</source>
        <translation>Відкрити теку</translation>
    </message>
    <message>
        <source>There must be at least one path</source>
        <translation>Має бути хоча б один шлях</translation>
    </message>
</context>
<context>
    <name>Smtp</name>
    <message>
        <source>The e-mail settings must not contain line breaks</source>
        <translation>Налаштування пошти не можуть містити переходів на новий рядок</translation>
    </message>
    <message>
        <source>No SMTP server is set</source>
        <translation>SMTP-сервер не вказано</translation>
    </message>
    <message>
        <source>The SMTP server port must be a number from 1 to 65535</source>
        <translation>Порт SMTP-сервера має бути числом від 1 до 65535</translation>
    </message>
    <message>
        <source>No recipient is set</source>
        <translation>Одержувача не вказано</translation>
    </message>
    <message>
        <source>Only one recipient address may be given</source>
        <translation>Можна вказати лише одну адресу одержувача</translation>
    </message>
    <message>
        <source>E-mail addresses must not contain angle brackets</source>
        <translation>Адреси пошти не можуть містити кутових дужок</translation>
    </message>
    <message>
        <source>Message sent</source>
        <translation>Повідомлення надіслано</translation>
    </message>
    <message>
        <source>Failed to send message</source>
        <translation>Не вдалося надіслати повідомлення</translation>
    </message>
    <message>
        <source>The SMTP server sent an over-long reply</source>
        <translation>SMTP-сервер надіслав задовгу відповідь</translation>
    </message>
    <message>
        <source>Unexpected reply from SMTP server: %1</source>
        <translation>Неочікувана відповідь SMTP-сервера: %1</translation>
    </message>
    <message>
        <source>The connection to the SMTP server is not encrypted</source>
        <translation>З&apos;єднання з SMTP-сервером не зашифроване</translation>
    </message>
    <message>
        <source>Connection to the SMTP server failed: %1</source>
        <translation>Не вдалося з&apos;єднатися з SMTP-сервером: %1</translation>
    </message>
    <message>
        <source>TLS: %1</source>
        <translation>TLS: %1</translation>
    </message>
    <message>
        <source>The SMTP server closed the connection</source>
        <translation>SMTP-сервер закрив з&apos;єднання</translation>
    </message>
    <message>
        <source>No encrypted connection to the SMTP server within %1 s</source>
        <translation>Немає зашифрованого з&apos;єднання з SMTP-сервером протягом %1 с</translation>
    </message>
    <message>
        <source>No reply from the SMTP server within %1 s</source>
        <translation>Немає відповіді SMTP-сервера протягом %1 с</translation>
    </message>
</context>
<context>
    <name>SnmpClient</name>
    <message>
        <source>Traps dropped by the system: %1; the trap socket&apos;s receive buffer was full</source>
        <translation>Повідомлень SNMP Trap відкинуто системою: %1; приймальний буфер сокета Trap був переповнений</translation>
    </message>
    <message>
        <source>Traps not stored: %1; they reached the trap socket after the quit&apos;s last read of it</source>
        <translation>Повідомлень SNMP Trap не збережено: %1; вони надійшли до сокета Trap після його останнього читання під час виходу</translation>
    </message>
</context>
<context>
    <name>StartWaitBox</name>
    <message>
        <source>Quit</source>
        <translation>Вийти</translation>
    </message>
    <message>
        <source>Another program has the database &quot;%1&quot; open: %2.
XEL Dozidez reads nothing of the file while another program has it open, and starts by itself once that program has closed it. Close that program, or press Quit to end the start; nothing has been changed.</source>
        <translation>Базу даних &quot;%1&quot; відкрито в іншій програмі: %2.
XEL Dozidez нічого не читає з файлу, поки його відкрито в іншій програмі, і запуститься сама, щойно ця програма його закриє. Закрийте цю програму або натисніть &quot;Вийти&quot;, щоб завершити запуск; нічого не змінено.</translation>
    </message>
</context>
<context>
    <name>XelForm</name>
    <message>
        <source> - Settings not written to the device: </source>
        <translation> - Налаштування не записано в пристрій: </translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>ВИМК.</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>УВІМК.</translation>
    </message>
    <message>
        <source>Fill in the device settings</source>
        <translation>Заповніть налаштування пристрою</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Пристрій</translation>
    </message>
    <message>
        <source>Take control</source>
        <translation>Взяти під контроль</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Device Web interface</source>
        <translation>Веб-інтерфейс пристрою</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Моніторинг</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Шлейф</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Назва:</translation>
    </message>
    <message>
        <source>State:</source>
        <translation>Стан:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Тип:</translation>
    </message>
    <message>
        <source>Sound:</source>
        <translation>Звук:</translation>
    </message>
    <message>
        <source>In service</source>
        <translation>В роботі</translation>
    </message>
    <message>
        <source>Inactive</source>
        <translation>Неактивний</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Охоронний</translation>
    </message>
    <message>
        <source>Firefighter</source>
        <translation>Пожежний</translation>
    </message>
    <message>
        <source>Flooding</source>
        <translation>Затоплення</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Користувацький</translation>
    </message>
    <message>
        <source>Sensor 220V</source>
        <translation>Датчик 220В</translation>
    </message>
    <message>
        <source>Auxiliary power output operating mode</source>
        <translation>Режим роботи допоміжного виходу живлення</translation>
    </message>
    <message>
        <source>Sound alarm</source>
        <translation>Звукова сигналізація</translation>
    </message>
    <message>
        <source>Loop power supply </source>
        <translation>Живлення шлейфів </translation>
    </message>
    <message>
        <source>Disconnect power supply of loops [2..15] seconds </source>
        <translation>Відключити живлення шлейфів [2..15] секунд </translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>Відключити</translation>
    </message>
    <message>
        <source>%, °C, V</source>
        <translation>%, °C, В</translation>
    </message>
    <message>
        <source>Lower 
threshold:</source>
        <translation>Нижній 
поріг:</translation>
    </message>
    <message>
        <source>Current 
value:</source>
        <translation>Поточне 
значення:</translation>
    </message>
    <message>
        <source>Upper 
threshold:</source>
        <translation>Верхній 
поріг:</translation>
    </message>
    <message>
        <source>Temperature, °C</source>
        <translation>Температура, °C</translation>
    </message>
    <message>
        <source>Humidity, %</source>
        <translation>Вологість, %</translation>
    </message>
    <message>
        <source>Battery voltage, V</source>
        <translation>Напруга акумулятора, В</translation>
    </message>
    <message>
        <source>Input monitoring 220V</source>
        <translation>Контроль входів 220В</translation>
    </message>
    <message>
        <source>Control:</source>
        <translation>Контроль:</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Опис</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Зберегти</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Скинути</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Статистика</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Час</translation>
    </message>
    <message>
        <source>Up time:</source>
        <translation>Час роботи:</translation>
    </message>
    <message>
        <source>Device time:</source>
        <translation>Час пристрою:</translation>
    </message>
    <message>
        <source>Computer time:</source>
        <translation>Час комп&apos;ютера:</translation>
    </message>
    <message>
        <source>---</source>
        <translation>---</translation>
    </message>
    <message>
        <source>Synchronize</source>
        <translation>Синхронізувати</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Живлення</translation>
    </message>
    <message>
        <source>Main power supply:</source>
        <translation>Основне живлення:</translation>
    </message>
    <message>
        <source>Battery:</source>
        <translation>Акумулятор:</translation>
    </message>
    <message>
        <source>Humidity:</source>
        <translation>Вологість:</translation>
    </message>
    <message>
        <source>Temperature:</source>
        <translation>Температура:</translation>
    </message>
    <message>
        <source>Battery voltage:</source>
        <translation>Напруга акумулятора:</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>Сервіси</translation>
    </message>
    <message>
        <source>Dozidez status (Ethernet):</source>
        <translation>Стан Dozidez (Ethernet):</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Зупинено</translation>
    </message>
    <message>
        <source>Status SMTP:</source>
        <translation>Стан SMTP:</translation>
    </message>
    <message>
        <source>Dozidez status (GPRS):</source>
        <translation>Стан Dozidez (GPRS):</translation>
    </message>
    <message>
        <source>Not supported</source>
        <translation>Не підтримується</translation>
    </message>
    <message>
        <source>Status SPI:</source>
        <translation>Стан SPI:</translation>
    </message>
    <message>
        <source>Status SNMP:</source>
        <translation>Стан SNMP:</translation>
    </message>
    <message>
        <source>In progress:      OK - 0          Errors - 0</source>
        <translation>В роботі:      OK - 0          Помилки - 0</translation>
    </message>
    <message>
        <source>Reset statistics </source>
        <translation>Скинути статистику </translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Налаштування</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Загальні</translation>
    </message>
    <message>
        <source>Device name:</source>
        <translation>Назва пристрою:</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>Серійний номер:</translation>
    </message>
    <message>
        <source>00:NO:__:IN:FO:00</source>
        <translation>00:NO:__:IN:FO:00</translation>
    </message>
    <message>
        <source>Software version:</source>
        <translation>Версія ПЗ:</translation>
    </message>
    <message>
        <source>_NOT_RECEIVED_</source>
        <translation>_НЕ_ОТРИМАНО_</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Мережа</translation>
    </message>
    <message>
        <source>IP address:</source>
        <translation>IP-адреса:</translation>
    </message>
    <message>
        <source>Network mask:</source>
        <translation>Маска мережі:</translation>
    </message>
    <message>
        <source>Default gateway address:</source>
        <translation>Адреса шлюзу:</translation>
    </message>
    <message>
        <source>DNS server address:</source>
        <translation>Адреса DNS-сервера:</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Автентифікація</translation>
    </message>
    <message>
        <source>Admin login:</source>
        <translation>Логін адміністратора:</translation>
    </message>
    <message>
        <source>Admin password:</source>
        <translation>Пароль адміністратора:</translation>
    </message>
    <message>
        <source>User  login:</source>
        <translation>Логін  користувача:</translation>
    </message>
    <message>
        <source>User password:</source>
        <translation>Пароль користувача:</translation>
    </message>
    <message>
        <source>Protocols and Services</source>
        <translation>Протоколи та сервіси</translation>
    </message>
    <message>
        <source>Registration on the Dozidez server using Ethernet</source>
        <translation>Реєстрація на сервері Dozidez через Ethernet</translation>
    </message>
    <message>
        <source>Support for SMTP (email notification) using Ethernet</source>
        <translation>Підтримка SMTP (сповіщення поштою) через Ethernet</translation>
    </message>
    <message>
        <source>Registration on the Dozidez server using GPRS communication</source>
        <translation>Реєстрація на сервері Dozidez через GPRS</translation>
    </message>
    <message>
        <source>Support for Telnet data translation - RS232</source>
        <translation>Підтримка трансляції даних Telnet - RS232</translation>
    </message>
    <message>
        <source>Support for SNMP queries and issuing traps</source>
        <translation>Підтримка запитів SNMP і видачі трапів</translation>
    </message>
    <message>
        <source>Support SMS notifications</source>
        <translation>Підтримка SMS-сповіщень</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Перезавантажити</translation>
    </message>
    <message>
        <source>CTS</source>
        <translation>CTS</translation>
    </message>
    <message>
        <source>Temperature sensors</source>
        <translation>Датчики температури</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Назва</translation>
    </message>
    <message>
        <source>Lower threshold,°С</source>
        <translation>Нижній поріг,°С</translation>
    </message>
    <message>
        <source>Current value,°С</source>
        <translation>Поточне значення,°С</translation>
    </message>
    <message>
        <source>Upper threshold,°С</source>
        <translation>Верхній поріг,°С</translation>
    </message>
    <message>
        <source>Sensors number </source>
        <translation>Кількість датчиків </translation>
    </message>
    <message>
        <source>Electricity meter</source>
        <translation>Лічильник електроенергії</translation>
    </message>
    <message>
        <source>Electric meter number</source>
        <translation>Номер лічильника</translation>
    </message>
    <message>
        <source>Date &amp; time: </source>
        <translation>Дата і час: </translation>
    </message>
    <message>
        <source>Phase A</source>
        <translation>Фаза A</translation>
    </message>
    <message>
        <source>Energy P, kWh: </source>
        <translation>Енергія P, кВт·год: </translation>
    </message>
    <message>
        <source>Energy Q, kVarh: </source>
        <translation>Енергія Q, кВАр·год: </translation>
    </message>
    <message>
        <source>Power P, W</source>
        <translation>Потужність P, Вт</translation>
    </message>
    <message>
        <source>Power Q, Var</source>
        <translation>Потужність Q, ВАр</translation>
    </message>
    <message>
        <source>Voltage, V: </source>
        <translation>Напруга, В: </translation>
    </message>
    <message>
        <source>Current, A: </source>
        <translation>Струм, А: </translation>
    </message>
    <message>
        <source>Frequency, Hz: </source>
        <translation>Частота, Гц: </translation>
    </message>
    <message>
        <source>Power factor:</source>
        <translation>Коефіцієнт потужності:</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Історія</translation>
    </message>
    <message>
        <source>Selecting a report</source>
        <translation>Вибір звіту</translation>
    </message>
    <message>
        <source>Current data </source>
        <translation>Поточні дані </translation>
    </message>
    <message>
        <source>At the beginning of the day </source>
        <translation>На початок доби </translation>
    </message>
    <message>
        <source>At the beginning of the month</source>
        <translation>На початок місяця</translation>
    </message>
    <message>
        <source>At the beginning of the year</source>
        <translation>На початок року</translation>
    </message>
    <message>
        <source>In a day</source>
        <translation>За добу</translation>
    </message>
    <message>
        <source>Per month</source>
        <translation>За місяць</translation>
    </message>
    <message>
        <source>In a year</source>
        <translation>За рік</translation>
    </message>
    <message>
        <source>For the period</source>
        <translation>За період</translation>
    </message>
    <message>
        <source>Date picker</source>
        <translation>Вибір дати</translation>
    </message>
    <message>
        <source>From</source>
        <translation>З</translation>
    </message>
    <message>
        <source>To</source>
        <translation>По</translation>
    </message>
    <message>
        <source>Get</source>
        <translation>Отримати</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Результат</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Інформація</translation>
    </message>
    <message>
        <source>Connection to device lost!</source>
        <translation>Зв&apos;язок з пристроєм втрачено!</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Норма</translation>
    </message>
    <message>
        <source>Damage</source>
        <translation>Пошкодження</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>Невизначено</translation>
    </message>
    <message>
        <source> - %1: the controller did not answer %2, no reading</source>
        <translation> - %1: контролер не відповів на %2, показів немає</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Вологість</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Температура</translation>
    </message>
    <message>
        <source>Battery voltage</source>
        <translation>Напруга батареї</translation>
    </message>
    <message>
        <source>No answer XEL </source>
        <translation>Немає відповіді XEL </translation>
    </message>
    <message>
        <source>Waiting for configuration ...</source>
        <translation>Очікування конфігурації ...</translation>
    </message>
    <message>
        <source>Procceding ...</source>
        <translation>Виконується ...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>З&apos;єднання...</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Обслуговування</translation>
    </message>
    <message>
        <source>Communication error!</source>
        <translation>Помилка зв&apos;язку!</translation>
    </message>
    <message>
        <source>Service error!</source>
        <translation>Помилка сервісу!</translation>
    </message>
    <message>
        <source>unknown!</source>
        <translation>невідомо!</translation>
    </message>
    <message>
        <source>Error: %1 (%2)</source>
        <translation>Помилка: %1 (%2)</translation>
    </message>
    <message>
        <source>In progress: rx %1, tx %2, drop %3</source>
        <translation>В роботі: rx %1, tx %2, drop %3</translation>
    </message>
    <message>
        <source>In progress: OK - %1, Errors - %2</source>
        <translation>В роботі: OK - %1, Помилки - %2</translation>
    </message>
    <message>
        <source>In progress: OK - %1, Errors - %2, Losses - %3</source>
        <translation>В роботі: OK - %1, Помилки - %2, Втрати - %3</translation>
    </message>
    <message>
        <source>device is ready</source>
        <translation>пристрій готовий</translation>
    </message>
    <message>
        <source>device is not ready</source>
        <translation>пристрій не готовий</translation>
    </message>
    <message>
        <source>not connected (%1.%2 V)</source>
        <translation>не підключено (%1,%2 В)</translation>
    </message>
    <message>
        <source>connected (%1.%2 V)</source>
        <translation>підключено (%1,%2 В)</translation>
    </message>
    <message>
        <source>connected (%1.%2 V), charging</source>
        <translation>підключено (%1,%2 В), заряджається</translation>
    </message>
    <message>
        <source>%1 day, %2</source>
        <translation>%1 дн., %2</translation>
    </message>
    <message>
        <source>Accidents - %1 Damages - %2</source>
        <translation>Тривоги - %1 Пошкодження - %2</translation>
    </message>
    <message>
        <source>Low - %1  Normal - %2  High - %3</source>
        <translation>Низько - %1  Норма - %2  Високо - %3</translation>
    </message>
    <message>
        <source>On - %1  Off - %2</source>
        <translation>Увімк. - %1  Вимк. - %2</translation>
    </message>
    <message>
        <source> CTS #%1(%2)</source>
        <translation> CTS #%1(%2)</translation>
    </message>
    <message>
        <source>There is no data</source>
        <translation>Немає даних</translation>
    </message>
    <message>
        <source>Commands not supported</source>
        <translation>Команди не підтримуються</translation>
    </message>
    <message>
        <source>No response from the electric meter</source>
        <translation>Немає відповіді від лічильника</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Помилка</translation>
    </message>
    <message>
        <source>invalid</source>
        <translation>некоректно</translation>
    </message>
    <message>
        <source> - Settings download failed (request %1 not answered), nothing stored</source>
        <translation> - Не вдалося прочитати налаштування (немає відповіді на запит %1), нічого не збережено</translation>
    </message>
    <message>
        <source> - Settings read from the device</source>
        <translation> - Налаштування прочитано з пристрою</translation>
    </message>
    <message>
        <source>the device did not report its model</source>
        <translation>пристрій не повідомив свою модель</translation>
    </message>
    <message>
        <source>unknown device model &quot;%1&quot;</source>
        <translation>невідома модель пристрою &quot;%1&quot;</translation>
    </message>
    <message>
        <source> - The device does not answer at its new address %1 since the address change (it was at %2)</source>
        <translation> - Пристрій не відповідає за новою адресою %1 після зміни адреси (попередня адреса %2)</translation>
    </message>
    <message>
        <source> - Device address not changed to %1, the node stays at %2: %3</source>
        <translation> - Адресу пристрою не змінено на %1, вузол залишається за адресою %2: %3</translation>
    </message>
    <message>
        <source> - The device answers at %1, not at %2: the node takes the new address</source>
        <translation> - Пристрій відповідає за адресою %1, а не %2: вузол переходить на нову адресу</translation>
    </message>
    <message>
        <source>the device answered neither at %1 nor at %2</source>
        <translation>пристрій не відповів ні за адресою %1, ні за адресою %2</translation>
    </message>
    <message>
        <source>no answer at %1, and at %2 %3</source>
        <translation>немає відповіді за адресою %1, а за адресою %2 %3</translation>
    </message>
    <message>
        <source>the settings were not written</source>
        <translation>налаштування не записано</translation>
    </message>
    <message>
        <source> - Settings written to the device</source>
        <translation> - Налаштування записано в пристрій</translation>
    </message>
    <message>
        <source> - The device refused %1 of %2 settings: %3</source>
        <translation> - Пристрій відхилив %1 з %2 налаштувань: %3</translation>
    </message>
    <message>
        <source> - No answer from the device to %1 of %2 settings: %3</source>
        <translation> - Пристрій не відповів на %1 з %2 налаштувань: %3</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>немає відповіді</translation>
    </message>
    <message>
        <source>... and %1 more (the form&apos;s log names them all)</source>
        <translation>... і ще %1 (журнал форми називає їх усі)</translation>
    </message>
    <message>
        <source>%1: the device did not take %2 of %3 settings:</source>
        <translation>%1: пристрій не прийняв %2 з %3 налаштувань:</translation>
    </message>
    <message>
        <source>Not written to this device: its link does not report this setting</source>
        <translation>Не записується в цей пристрій: його TCP-з&apos;єднання не передає це налаштування</translation>
    </message>
    <message>
        <source>Not written to this device until it has sent its status over the link</source>
        <translation>Не записується в цей пристрій, доки він не надішле свій стан через TCP-з&apos;єднання</translation>
    </message>
    <message>
        <source>the 220 V inputs&apos; control</source>
        <translation>керування входами 220 В</translation>
    </message>
    <message>
        <source>the loops&apos; sound</source>
        <translation>звук шлейфів</translation>
    </message>
    <message>
        <source>loop types, thresholds, auxiliary power output and loop power off time (no status from the device yet)</source>
        <translation>типи шлейфів, пороги, допоміжний вихід живлення та час вимкнення живлення шлейфів (пристрій ще не надіслав свій стан)</translation>
    </message>
    <message>
        <source> - Not written to the device, never read from it over the link: %1</source>
        <translation> - Не записано в пристрій, бо ніколи не прочитано з нього через TCP-з&apos;єднання: %1</translation>
    </message>
    <message>
        <source> - Settings not written to the device: it has no address and is not connected over its link</source>
        <translation> - Налаштування не записано в пристрій: він не має адреси і не підключений через TCP-з&apos;єднання</translation>
    </message>
    <message>
        <source> - The device confirmed the settings saved over the link</source>
        <translation> - Пристрій підтвердив налаштування, збережені через TCP-з&apos;єднання</translation>
    </message>
    <message>
        <source> - Settings save over the link cut short: the link went before the device confirmed it</source>
        <translation> - Збереження налаштувань через TCP-з&apos;єднання перервано: з&apos;єднання розірвалося до того, як пристрій його підтвердив</translation>
    </message>
    <message>
        <source> - Not sent to the device: %1</source>
        <translation> - Не надіслано в пристрій: %1</translation>
    </message>
    <message>
        <source> - Sent, but not confirmed by the device: %1</source>
        <translation> - Надіслано, але пристрій не підтвердив: %1</translation>
    </message>
    <message>
        <source>%1: the settings save over the link was cut short, the link went before the device confirmed it.</source>
        <translation>%1: збереження налаштувань через TCP-з&apos;єднання перервано, з&apos;єднання розірвалося до того, як пристрій його підтвердив.</translation>
    </message>
    <message>
        <source>Not sent:</source>
        <translation>Не надіслано:</translation>
    </message>
    <message>
        <source>Sent, but not confirmed by the device:</source>
        <translation>Надіслано, але пристрій не підтвердив:</translation>
    </message>
    <message>
        <source>Nothing is sent by itself when the device calls in: the form then shows the device&apos;s own settings; save again then.</source>
        <translation>Коли пристрій знову підключиться, нічого не надсилається саме собою: форма покаже власні налаштування пристрою; тоді збережіть налаштування ще раз.</translation>
    </message>
    <message>
        <source>%1: the settings are stored in the station, nothing was sent to the device: it has no address and is not connected over its link.</source>
        <translation>%1: налаштування збережено на станції, у пристрій нічого не надіслано: він не має адреси і не підключений через TCP-з&apos;єднання.</translation>
    </message>
    <message>
        <source>XEL Dozidez</source>
        <translation>XEL Dozidez</translation>
    </message>
    <message>
        <source>The field can not be empty!</source>
        <translation>Поле не може бути порожнім!</translation>
    </message>
</context>
<context>
    <name>XelUpload</name>
    <message>
        <source>%1: a character the device cannot store</source>
        <translation>%1: символ, який пристрій не може зберегти</translation>
    </message>
    <message>
        <source>%1: %2 bytes, the device keeps %3</source>
        <translation>%1: %2 байт, пристрій зберігає %3</translation>
    </message>
    <message>
        <source>%1: stored index %2 is not a choice</source>
        <translation>%1: збережений індекс %2 не є допустимим варіантом</translation>
    </message>
    <message>
        <source>the command to apply the settings</source>
        <translation>команда застосувати налаштування</translation>
    </message>
</context>
<context>
    <name>addEditGat</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Назва</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP-адреса</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Опис</translation>
    </message>
    <message>
        <source>XEL Dozidez</source>
        <translation>XEL Dozidez</translation>
    </message>
    <message>
        <source>Enter the correct IP address</source>
        <translation>Введіть правильну IP-адресу</translation>
    </message>
    <message>
        <source>The field can not be empty!</source>
        <translation>Поле не може бути порожнім!</translation>
    </message>
</context>
<context>
    <name>cl_addNode</name>
    <message>
        <source>XEL Dozidez</source>
        <translation>XEL Dozidez</translation>
    </message>
    <message>
        <source>The field can not be empty!</source>
        <translation>Поле не може бути порожнім!</translation>
    </message>
</context>
<context>
    <name>devTab</name>
    <message>
        <source>History</source>
        <translation>Історія</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Пристрій:</translation>
    </message>
    <message>
        <source>Date from:</source>
        <translation>Дата з:</translation>
    </message>
    <message>
        <source> to:</source>
        <translation> до:</translation>
    </message>
    <message>
        <source>Event:</source>
        <translation>Подія:</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистити</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Знайти</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Журнал</translation>
    </message>
</context>
<context>
    <name>editGat</name>
    <message>
        <source>Dialog</source>
        <translation>Діалог</translation>
    </message>
</context>
<context>
    <name>gatewayForm</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Пристрій</translation>
    </message>
    <message>
        <source>Confirm all notification events</source>
        <translation>Підтвердьте всі події сповіщень</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>WEB interface</source>
        <translation>WEB інтерфейс</translation>
    </message>
    <message>
        <source>Device Parameters</source>
        <translation>Параметри пристрою</translation>
    </message>
    <message>
        <source>Device type:</source>
        <translation>Тип пристрою:</translation>
    </message>
    <message>
        <source>Digital VoIP gateway</source>
        <translation>Digital VoIP Gateway</translation>
    </message>
    <message>
        <source>IP address:</source>
        <translation>IP адреса:</translation>
    </message>
    <message>
        <source>192:168:0:5</source>
        <translation>192:168:0:5</translation>
    </message>
    <message>
        <source>S/N:</source>
        <translation>S/N:</translation>
    </message>
    <message>
        <source>00:00:5E:00:53:00</source>
        <translation>00:00:5E:00:53:00</translation>
    </message>
    <message>
        <source>Software version:</source>
        <translation>Версія ПЗ:</translation>
    </message>
    <message>
        <source>1.1</source>
        <translation>1.1</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Статистика</translation>
    </message>
    <message>
        <source>Fail calls:</source>
        <translation>Невдалі дзвінки:</translation>
    </message>
    <message>
        <source>- </source>
        <translation>- </translation>
    </message>
    <message>
        <source>Success calls:</source>
        <translation>Успішні дзвінки:</translation>
    </message>
    <message>
        <source>Normal calls:</source>
        <translation>Звичайні дзвінки:</translation>
    </message>
    <message>
        <source>--:--:--</source>
        <translation>--:--:--</translation>
    </message>
    <message>
        <source>Up Time:</source>
        <translation>Час роботи:</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Пам&apos;ять</translation>
    </message>
    <message>
        <source>Total Memory:</source>
        <translation>Загальна пам&apos;ять:</translation>
    </message>
    <message>
        <source>Used Memory:</source>
        <translation>Використана пам&apos;ять:</translation>
    </message>
    <message>
        <source>Total Memory on SD:</source>
        <translation>Загальна пам&apos;ять на SD:</translation>
    </message>
    <message>
        <source>Used Memory on SD:</source>
        <translation>Використана пам&apos;ять на SD:</translation>
    </message>
    <message>
        <source>Mediacore</source>
        <translation>Mediacore</translation>
    </message>
    <message>
        <source>Media Core 1:</source>
        <translation>Media Core 1:</translation>
    </message>
    <message>
        <source>Media Core 0:</source>
        <translation>Media Core 0:</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Температура</translation>
    </message>
    <message>
        <source>Input Air:</source>
        <translation>Вхідне повітря:</translation>
    </message>
    <message>
        <source>CPU temperature:</source>
        <translation>Температура CPU:</translation>
    </message>
    <message>
        <source>Ethernet</source>
        <translation>Ethernet</translation>
    </message>
    <message>
        <source>LAN 0:</source>
        <translation>LAN 0:</translation>
    </message>
    <message>
        <source>LAN 1:</source>
        <translation>LAN 1:</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Опис</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>E1 Interface</source>
        <translation>E1 інтерфейс</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Легенда</translation>
    </message>
    <message>
        <source>Not Used</source>
        <translation>Не використовується</translation>
    </message>
    <message>
        <source>Not Installed</source>
        <translation>Не встановлено</translation>
    </message>
    <message>
        <source>E1 status:</source>
        <translation>Стан Е1:</translation>
    </message>
    <message>
        <source>D-channel status:</source>
        <translation>Стан D каналу:</translation>
    </message>
    <message>
        <source>TDM Interface</source>
        <translation>TDM інтерфейс</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Початковий</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Розмова</translation>
    </message>
    <message>
        <source>Block</source>
        <translation>Блокування</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>Зайнятий</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Синхронізація</translation>
    </message>
    <message>
        <source>Signal</source>
        <translation>Сигнальний</translation>
    </message>
    <message>
        <source>SIP Interface</source>
        <translation>SIP інтерфейс</translation>
    </message>
    <message>
        <source>Active G.711</source>
        <translation>Розмова G.711</translation>
    </message>
    <message>
        <source>Active G.729</source>
        <translation>Розмова G.729</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Тест</translation>
    </message>
    <message>
        <source>Connection to device lost!</source>
        <translation>Зв&apos;язок з пристроєм втрачений!</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Вимкнено</translation>
    </message>
    <message>
        <source>SFP VoIP Converter</source>
        <translation>SFP VoIP-конвертер</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;°C</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;°C</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt; %2</source>
        <translation>&lt;b&gt;%1&lt;/b&gt; %2</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Увімкнено</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Увімк.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Вимк.</translation>
    </message>
</context>
<context>
    <name>insertDatabaseThread</name>
    <message>
        <source>%1 events could not be stored</source>
        <translation>%1 подій не вдалося зберегти</translation>
    </message>
    <message>
        <source>No new database file could be made beside it: %1</source>
        <translation>Поруч із ним не вдалося створити новий файл бази даних: %1</translation>
    </message>
</context>
<context>
    <name>pageWizard1</name>
    <message>
        <source>Enter the parameters into the following form:</source>
        <translation>Введіть параметри в наведену форму:</translation>
    </message>
    <message>
        <source>Select device</source>
        <translation>Виберіть пристрій</translation>
    </message>
    <message>
        <source>Connect to an existing device:</source>
        <translation>Підключитися до наявного пристрою:</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP-адреса</translation>
    </message>
    <message>
        <source>XEL Dozidez</source>
        <translation>XEL Dozidez</translation>
    </message>
    <message>
        <source>The object &quot;%1&quot; was removed while this window was open, so the device cannot be added there. Cancel and add the device again.</source>
        <translation>Об&apos;єкт &quot;%1&quot; видалено, поки це вікно було відкрите, тому пристрій не можна туди додати. Скасуйте та додайте пристрій знову.</translation>
    </message>
    <message>
        <source>Waiting for the XEL-08 at %1 to answer...</source>
        <translation>Очікування відповіді XEL-08 за адресою %1...</translation>
    </message>
    <message>
        <source>No XEL-08 answered at %1, so nothing has been added. Check the address, or add the device with its parameters set manually.</source>
        <translation>За адресою %1 не відповів жоден XEL-08, тому нічого не додано. Перевірте адресу або додайте пристрій, задавши параметри вручну.</translation>
    </message>
</context>
<context>
    <name>EventStore</name>
    <message>
        <source>other programs came to &quot;%1&quot; each time it was checked (%2 times)</source>
        <translation>інші програми зверталися до &quot;%1&quot; щоразу, коли його перевіряли (%2 разів)</translation>
    </message>
    <message>
        <source>Nothing has been changed. Close the programs that use the database, then start the station again.</source>
        <translation>Нічого не змінено. Закрийте програми, що користуються базою даних, потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>the start was ended while it waited for %1 to close &quot;%2&quot;</source>
        <translation>запуск завершено, поки він чекав, доки %1 закриє &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Put a copy of the database in its place (the station&apos;s copies lie in the folders listed under &quot;Back up to:&quot; in its settings), or move &quot;%1&quot; out of the folder for repair, so that the station makes a new one; then start the station again.</source>
        <translation>Покладіть на його місце копію бази даних (копії станції лежать у теках, перелічених у &quot;Резервні копії в:&quot; у її налаштуваннях) або перенесіть &quot;%1&quot; з теки для відновлення, щоб станція створила нову; потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>Nothing has been changed. Mend what the reason names (room on the disk, the rights to the folder), then start the station again.</source>
        <translation>Нічого не змінено. Усуньте те, що названо в причині (місце на диску, права на теку), потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>Move &quot;%1&quot; out of the folder for repair, so that the station makes a new one, or put a copy of the database in its place; then start the station again.</source>
        <translation>Перенесіть &quot;%1&quot; з теки для відновлення, щоб станція створила нову, або покладіть на його місце копію бази даних; потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>Nothing has been changed. Put a copy of the database in its place (the station&apos;s copies lie in the folders listed under &quot;Back up to:&quot; in its settings), or move &quot;%1&quot; out of the folder so that the station makes a new one; then start the station again.</source>
        <translation>Нічого не змінено. Покладіть на його місце копію бази даних (копії станції лежать у теках, перелічених у &quot;Резервні копії в:&quot; у її налаштуваннях) або перенесіть &quot;%1&quot; з теки, щоб станція створила нову; потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>the engine can open &quot;%1&quot; only for reading: %2</source>
        <translation>рушій може відкрити &quot;%1&quot; лише для читання: %2</translation>
    </message>
    <message>
        <source>Let the user who runs the station read and write &quot;%1&quot; and the files beside it (&quot;%2&quot;, &quot;%3&quot;): move away whatever of them is no plain file; then start the station again.</source>
        <translation>Дозвольте користувачеві, від імені якого працює станція, читати й записувати &quot;%1&quot; і файли поруч із ним (&quot;%2&quot;, &quot;%3&quot;): перенесіть те з них, що не є звичайним файлом; потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not belong to &quot;%2&quot;: %3</source>
        <translation>&quot;%1&quot; не належить до &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is damaged: %2</source>
        <translation>&quot;%1&quot; пошкоджено: %2</translation>
    </message>
    <message>
        <source>the check of &quot;%1&quot; was stopped</source>
        <translation>перевірку &quot;%1&quot; зупинено</translation>
    </message>
    <message>
        <source>It cannot be put aside: %1</source>
        <translation>Його не можна відкласти для відновлення: %1</translation>
    </message>
    <message>
        <source>The last run found &quot;%1&quot; damaged and was ended before it put it aside: it is kept for repair as &quot;%2&quot; in the same folder, and &quot;%1&quot; is a new file with the tree and the XEL-08 settings. The check found: %3</source>
        <translation>Попередній запуск виявив, що &quot;%1&quot; пошкоджено, і завершився, не встигнувши його відкласти: його збережено для відновлення як &quot;%2&quot; у тій самій теці, а &quot;%1&quot; — новий файл із деревом і налаштуваннями XEL-08. Перевірка виявила: %3</translation>
    </message>
    <message>
        <source>the disk that holds &quot;%1&quot; is full: %2</source>
        <translation>диск, на якому лежить &quot;%1&quot;, заповнено: %2</translation>
    </message>
</context>
<context>
    <name>StartCheckBox</name>
    <message>
        <source>Nothing proves that the write-ahead log beside the file belongs to it: the file is read whole with it before anything is written into it.</source>
        <translation>Ніщо не доводить, що журнал попереднього запису поруч із файлом належить йому: перш ніж щось записати у файл, його повністю читають разом із журналом.</translation>
    </message>
    <message>
        <source>The last run found the file damaged: it is checked whole before it is used, and put aside for repair if it is damaged.</source>
        <translation>Попередній запуск виявив, що файл пошкоджено: його повністю перевіряють перед використанням і, якщо він пошкоджений, відкладають для відновлення.</translation>
    </message>
    <message>
        <source>XEL Dozidez is checking its database file before it starts.</source>
        <translation>XEL Dozidez перевіряє свій файл бази даних перед запуском.</translation>
    </message>
</context>
<context>
    <name>LogBelonging</name>
    <message>
        <source>the write-ahead log was written on another database, or on another state of this database (its identity %1, the file&apos;s %2)</source>
        <translation>журнал попереднього запису записано для іншої бази даних або для іншого стану цієї бази даних (його ідентифікатор %1, у файлу — %2)</translation>
    </message>
    <message>
        <source>the write-ahead log is of another state of this database (its commits %1 to %2, the file&apos;s %3): a copy was put back over it</source>
        <translation>журнал попереднього запису належить іншому стану цієї бази даних (його фіксації з %1 по %2, у файлу — %3): поверх неї відновлено копію</translation>
    </message>
    <message>
        <source>its write-ahead log cannot be read: %1</source>
        <translation>його журнал попереднього запису не читається: %1</translation>
    </message>
    <message>
        <source>a write-ahead log of %1 commits lies beside an empty file</source>
        <translation>журнал попереднього запису з %1 фіксаціями лежить поруч із порожнім файлом</translation>
    </message>
    <message>
        <source>the write-ahead log is of pages of %1 bytes, the file of %2</source>
        <translation>журнал попереднього запису має сторінки по %1 байт, а файл — по %2</translation>
    </message>
    <message>
        <source>the file&apos;s tables %1 are gone once the log is read</source>
        <translation>таблиці файлу %1 зникають, щойно прочитано журнал</translation>
    </message>
    <message>
        <source>the file&apos;s root object is gone once the log is read</source>
        <translation>кореневий об&apos;єкт файлу зникає, щойно прочитано журнал</translation>
    </message>
    <message>
        <source>the file is damaged once the log is read, and sound without it: %1</source>
        <translation>файл пошкоджений, щойно прочитано журнал, і цілий без нього: %1</translation>
    </message>
</context>
<context>
    <name>StoreSchema</name>
    <message>
        <source>Put a copy of the database in its place (the station&apos;s copies lie in the folders listed under &quot;Back up to:&quot; in its settings), or move &quot;%1&quot; out of the folder so that the station makes a new one; then start the station again.</source>
        <translation>Покладіть на його місце копію бази даних (копії станції лежать у теках, перелічених у &quot;Резервні копії в:&quot; у її налаштуваннях) або перенесіть &quot;%1&quot; з теки, щоб станція створила нову; потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>Let the user who runs the station read and write &quot;%1&quot;; then start the station again.</source>
        <translation>Дозвольте користувачеві, від імені якого працює станція, читати й записувати &quot;%1&quot;; потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>Move &quot;%1&quot; out of the database&apos;s folder (the engine makes it anew); then start the station again.</source>
        <translation>Перенесіть &quot;%1&quot; з теки бази даних (рушій створить його знову); потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a link: the engine does not follow it, and would open the database only for reading</source>
        <translation>&quot;%1&quot; є посиланням: рушій не переходить за ним і відкрив би базу даних лише для читання</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a file: the engine would open the database only for reading</source>
        <translation>&quot;%1&quot; не є файлом: рушій відкрив би базу даних лише для читання</translation>
    </message>
    <message>
        <source>Let the user who runs the station write in the folder &quot;%1&quot;; then start the station again.</source>
        <translation>Дозвольте користувачеві, від імені якого працює станція, записувати в теку &quot;%1&quot;; потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>Move &quot;%1&quot; out of the folder: the station then makes a new database in its place; then start the station again.</source>
        <translation>Перенесіть &quot;%1&quot; з теки: станція тоді створить на його місці нову базу даних; потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>Open &quot;%1&quot; with the program that wrote it, or put a copy of the station&apos;s database in its place (the copies lie in the folders listed under &quot;Back up to:&quot; in the settings); then start the station again.</source>
        <translation>Відкрийте &quot;%1&quot; програмою, яка його записала, або покладіть на його місце копію бази даних станції (копії лежать у теках, перелічених у &quot;Резервні копії в:&quot; у налаштуваннях); потім запустіть станцію знову.</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; cannot be written: %2</source>
        <translation>до теки &quot;%1&quot; не можна записувати: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a file</source>
        <translation>&quot;%1&quot; не є файлом</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written: %2</source>
        <translation>&quot;%1&quot; не можна записати: %2</translation>
    </message>
    <message>
        <source>its mode lets nobody write it (%1)</source>
        <translation>його режим доступу нікому не дозволяє запис (%1)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too short to be a database (%2 bytes)</source>
        <translation>&quot;%1&quot; закороткий для бази даних (%2 байт)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a database</source>
        <translation>&quot;%1&quot; не є базою даних</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is of a newer file format (read version %2) and cannot be read</source>
        <translation>&quot;%1&quot; має новіший формат файлу (версія читання %2), і його не можна прочитати</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is of a newer file format (write version %2) and can only be read</source>
        <translation>&quot;%1&quot; має новіший формат файлу (версія запису %2), і його можна лише читати</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a database (page size %2)</source>
        <translation>&quot;%1&quot; не є базою даних (розмір сторінки %2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is cut short (%2 bytes, pages of %3)</source>
        <translation>&quot;%1&quot; обрізаний (%2 байт, сторінки по %3)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is cut short (%2 of %3 bytes)</source>
        <translation>&quot;%1&quot; обрізаний (%2 з %3 байт)</translation>
    </message>
</context>
<context>
    <name>DamagedFileSwitch</name>
    <message>
        <source>&quot;%1&quot; is there already</source>
        <translation>&quot;%1&quot; вже існує</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be renamed &quot;%2&quot;: %3</source>
        <translation>&quot;%1&quot; не можна перейменувати на &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>a switch begun before is not finished (&quot;%1&quot;)</source>
        <translation>розпочату раніше заміну не завершено (&quot;%1&quot;)</translation>
    </message>
    <message>
        <source>the tables of the tree and the XEL-08 settings cannot be taken from it: %1</source>
        <translation>таблиці дерева та налаштувань XEL-08 не можна взяти з нього: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written: %2</source>
        <translation>&quot;%1&quot; не можна записати: %2</translation>
    </message>
    <message>
        <source>its journal cannot be the write-ahead log</source>
        <translation>його журналом не може бути журнал попереднього запису</translation>
    </message>
    <message>
        <source>&quot;%1&quot; keeps a write-ahead log</source>
        <translation>у &quot;%1&quot; лишається журнал попереднього запису</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not name a file moved aside</source>
        <translation>&quot;%1&quot; не називає відкладеного файлу</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be removed</source>
        <translation>&quot;%1&quot; не можна видалити</translation>
    </message>
    <message>
        <source>The switch to a new database file that the last run began is finished: &quot;%1&quot; is kept for repair as &quot;%2&quot; in the same folder, and &quot;%1&quot; is the new file.</source>
        <translation>Заміну файлу бази даних новим, розпочату під час попереднього запуску, завершено: &quot;%1&quot; збережено для відновлення як &quot;%2&quot; у тій самій теці, а &quot;%1&quot; — новий файл.</translation>
    </message>
</context>
<context>
    <name>StoreCopy</name>
    <message>
        <source>the copy was removed while it was made</source>
        <translation>копію було видалено під час її створення</translation>
    </message>
    <message>
        <source>the copy was stopped</source>
        <translation>створення копії зупинено</translation>
    </message>
    <message>
        <source>the database file was found damaged, or changed by another program, while the copy was made</source>
        <translation>під час створення копії файл бази даних виявився пошкодженим або його змінила інша програма</translation>
    </message>
    <message>
        <source>the name of the copy &quot;%1&quot; could not be written to the disk (%2)</source>
        <translation>ім&apos;я копії &quot;%1&quot; не вдалося записати на диск (%2)</translation>
    </message>
    <message>
        <source>the copy before it, &quot;%1&quot;, is kept</source>
        <translation>попередню копію &quot;%1&quot; збережено</translation>
    </message>
</context>
<context>
    <name>StoreEngine</name>
    <message>
        <source>the connection is not open</source>
        <translation>з&apos;єднання не відкрито</translation>
    </message>
    <message>
        <source>the engine opened the file read-only</source>
        <translation>рушій відкрив файл лише для читання</translation>
    </message>
    <message>
        <source>The database engine beneath the SQL module is not the station&apos;s own: %1</source>
        <translation>Рушій бази даних під модулем SQL не є власним рушієм станції: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; brings an engine of its own</source>
        <translation>&quot;%1&quot; містить власний рушій</translation>
    </message>
    <message>
        <source>the SQL module&apos;s engine is %1, the station&apos;s %2</source>
        <translation>рушій модуля SQL — %1, рушій станції — %2</translation>
    </message>
    <message>
        <source>the SQL module&apos;s connections are served by another copy of the engine</source>
        <translation>з&apos;єднання модуля SQL обслуговує інша копія рушія</translation>
    </message>
</context>
</TS>
