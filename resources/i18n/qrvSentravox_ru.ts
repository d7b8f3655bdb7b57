<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>About</name>
    <message>
        <source>About XEL Dozidez</source>
        <translation>О программе XEL Dozidez</translation>
    </message>
    <message>
        <source>Copyright (C) Orvantis. All rights reserved.</source>
        <translation>Copyright (C) Orvantis. All rights reserved.</translation>
    </message>
    <message>
        <source>Support:</source>
        <translation>Поддержка:</translation>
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
        <translation>Синхронизация</translation>
    </message>
    <message>
        <source>synchronization</source>
        <translation>синхронизация</translation>
    </message>
    <message>
        <source>For further work, it is necessary to synchronize the settings 
  in the  device and in the software &quot;XEL Dozidez&quot;</source>
        <translation>Для дальнейшей работы необходимо синхронизировать настройки 
  в устройстве и в программе &quot;XEL Dozidez&quot;</translation>
    </message>
    <message>
        <source>Select the direction of synchronization settings, or</source>
        <translation>Выберите направление синхронизации настроек, или</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Download settings from the &quot;XEL Dozidez&quot; 
 software to the device</source>
        <translation>Записать настройки программы 
 &quot;XEL Dozidez&quot; в устройство</translation>
    </message>
    <message>
        <source>Download settings from the device to the 
 software &quot;XEL Dozidez&quot;</source>
        <translation>Загрузить настройки из устройства 
 в программу &quot;XEL Dozidez&quot;</translation>
    </message>
    <message>
        <source>Download settings from the &quot;XEL Dozidez&quot;  software to the device</source>
        <translation>Загрузить настройки из программы &quot;XEL Dozidez&quot; в устройство</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Download settings from the device to the  software &amp;quot;XEL Dozidez&amp;quot;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Загрузить настройки из устройства в программу &amp;quot;XEL Dozidez&amp;quot;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>The settings in the &lt;XEL Dozidez&gt; software are different from those in the 
 </source>
        <translation>Настройки в программе &lt;XEL Dozidez&gt; отличаются от настроек в устройстве 
 </translation>
    </message>
</context>
<context>
    <name>AccessibleNames</name>
    <message>
        <source>Alarm</source>
        <translation>Тревога</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Связь потеряна</translation>
    </message>
    <message>
        <source>Communication stopped</source>
        <translation>Связь остановлена</translation>
    </message>
    <message>
        <source>Alarm inside</source>
        <translation>Тревога внутри</translation>
    </message>
    <message>
        <source>Alarm ended, not confirmed</source>
        <translation>Тревога закончилась, не подтверждена</translation>
    </message>
</context>
<context>
    <name>AddObjWizard</name>
    <message>
        <source>Add new device</source>
        <translation>Добавить новое устройство</translation>
    </message>
    <message>
        <source>Type of device to be added:</source>
        <translation>Тип добавляемого устройства:</translation>
    </message>
    <message>
        <source>Digital VoIP Gateway</source>
        <translation>Цифровой VoIP-шлюз</translation>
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
        <translation>Выбор способа ввода параметров устройства XEL-08:</translation>
    </message>
    <message>
        <source>Set parameters manually</source>
        <translation>Задать параметры вручную</translation>
    </message>
    <message>
        <source>Copy basic settings from a connected device</source>
        <translation>Скопировать основные настройки с подключённого устройства</translation>
    </message>
    <message>
        <source>Connect to configured device</source>
        <translation>Подключиться к настроенному устройству</translation>
    </message>
</context>
<context>
    <name>CalendarClean</name>
    <message>
        <source>Clean database</source>
        <translation>Очистка базы данных</translation>
    </message>
    <message>
        <source>Delete to</source>
        <translation>Удалить до</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Время</translation>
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
        <translation>Открыть в новом окне</translation>
    </message>
    <message>
        <source>Confirm alarm</source>
        <translation>Подтвердить тревогу</translation>
    </message>
    <message>
        <source>WEB interface</source>
        <translation>WEB-интерфейс</translation>
    </message>
    <message>
        <source>History</source>
        <translation>История</translation>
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
        <translation>Объект</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Object name&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Название объекта&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>Dialog_ParamEthernet</name>
    <message>
        <source>Ethernet Dozidez server setting</source>
        <translation>Настройка сервера Dozidez через Ethernet</translation>
    </message>
    <message>
        <source>Server address:</source>
        <translation>Адрес сервера:</translation>
    </message>
    <message>
        <source>Server port:</source>
        <translation>Порт сервера:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>Dialog_ParamGPRS</name>
    <message>
        <source>GPRS Dozidez server parametr</source>
        <translation>Параметры сервера Dozidez через GPRS</translation>
    </message>
    <message>
        <source>Signal level measurement mode:</source>
        <translation>Режим измерения уровня сигнала:</translation>
    </message>
    <message>
        <source>APN (GPRS):</source>
        <translation>APN (GPRS):</translation>
    </message>
    <message>
        <source>User name (GPRS):</source>
        <translation>Имя пользователя (GPRS):</translation>
    </message>
    <message>
        <source>Password (GPRS):</source>
        <translation>Пароль (GPRS):</translation>
    </message>
    <message>
        <source>Dozidez server address:</source>
        <translation>Адрес сервера Dozidez:</translation>
    </message>
    <message>
        <source>Dozidez server port:</source>
        <translation>Порт сервера Dozidez:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>Dialog_ParamSMS</name>
    <message>
        <source>SMS message settings</source>
        <translation>Настройки SMS-сообщений</translation>
    </message>
    <message>
        <source>Phone number 1</source>
        <translation>Номер телефона 1</translation>
    </message>
    <message>
        <source>Phone number 2</source>
        <translation>Номер телефона 2</translation>
    </message>
    <message>
        <source>Events for messaging</source>
        <translation>События для сообщений</translation>
    </message>
    <message>
        <source>Humidity sensor</source>
        <translation>Датчик влажности</translation>
    </message>
    <message>
        <source>External temperature sensor</source>
        <translation>Внешний датчик температуры</translation>
    </message>
    <message>
        <source>Battery voltage</source>
        <translation>Напряжение батареи</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>Dialog_ParamSMTP</name>
    <message>
        <source>Email notification options</source>
        <translation>Параметры уведомлений по электронной почте</translation>
    </message>
    <message>
        <source>Device name:</source>
        <translation>Имя устройства:</translation>
    </message>
    <message>
        <source>SMTP server address:</source>
        <translation>Адрес SMTP-сервера:</translation>
    </message>
    <message>
        <source>SMTP server port:</source>
        <translation>Порт SMTP-сервера:</translation>
    </message>
    <message>
        <source>Email address of the device:</source>
        <translation>Электронный адрес устройства:</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>Логин:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Email for notifications #1:</source>
        <translation>Адрес для уведомлений №1:</translation>
    </message>
    <message>
        <source>Email for notifications #2:</source>
        <translation>Адрес для уведомлений №2:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Bad  Device email address</source>
        <translation>Неверный электронный адрес устройства</translation>
    </message>
    <message>
        <source>Bad  email address#1 for notifications</source>
        <translation>Неверный адрес №1 для уведомлений</translation>
    </message>
    <message>
        <source>Bad  email address#2 for notifications</source>
        <translation>Неверный адрес №2 для уведомлений</translation>
    </message>
</context>
<context>
    <name>Dialog_ParamSNMP</name>
    <message>
        <source>Addresses of recipients of SNMP Trap messages </source>
        <translation>Адреса получателей сообщений SNMP Trap </translation>
    </message>
    <message>
        <source>IP address #1:</source>
        <translation>IP-адрес №1:</translation>
    </message>
    <message>
        <source>IP address #2:</source>
        <translation>IP-адрес №2:</translation>
    </message>
    <message>
        <source>IP address #3:</source>
        <translation>IP-адрес №3:</translation>
    </message>
    <message>
        <source>IP address #4:</source>
        <translation>IP-адрес №4:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>Dialog_Telnet</name>
    <message>
        <source>Serial port setup</source>
        <translation>Настройка последовательного порта</translation>
    </message>
    <message>
        <source>Baud rate:</source>
        <translation>Скорость:</translation>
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
        <translation>Данные:</translation>
    </message>
    <message>
        <source>7 bit</source>
        <translation>7 бит</translation>
    </message>
    <message>
        <source>8 bit</source>
        <translation>8 бит</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>Чётность:</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Чётная</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Нечётная</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Stop:</source>
        <translation>Стоп:</translation>
    </message>
    <message>
        <source>1 bit</source>
        <translation>1 бит</translation>
    </message>
    <message>
        <source>1.5 bit</source>
        <translation>1,5 бита</translation>
    </message>
    <message>
        <source>2 bit</source>
        <translation>2 бита</translation>
    </message>
    <message>
        <source>Flow control:</source>
        <translation>Управление потоком:</translation>
    </message>
    <message>
        <source>Xon/Xoff</source>
        <translation>Xon/Xoff</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>Аппаратное</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>GatewayBaseFunc</name>
    <message>
        <source>undefined</source>
        <translation>не определено</translation>
    </message>
    <message>
        <source>unused</source>
        <translation>не используется</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>сброс</translation>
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
        <translation>не определено</translation>
    </message>
    <message>
        <source>Unused</source>
        <translation>не используется</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>включен</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>выключен</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>сброс</translation>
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
        <translation>(неизвестно)</translation>
    </message>
    <message>
        <source>exit of the program </source>
        <translation>завершение программы </translation>
    </message>
    <message>
        <source>Media processor #%1 status: </source>
        <translation>состояние медиапроцессора №%1: </translation>
    </message>
    <message>
        <source>Media processor status: Unknow</source>
        <translation>состояние медиапроцессора: неизвестно</translation>
    </message>
    <message>
        <source>unknow</source>
        <translation>неизвестно</translation>
    </message>
    <message>
        <source>Load on the #%1 E1 channel exceeded the threshold.</source>
        <translation>нагрузка на канал E1 №%1 превысила порог.</translation>
    </message>
    <message>
        <source> The load on the SIP channels has exceeded the threshold.</source>
        <translation> нагрузка на SIP-каналы превысила порог.</translation>
    </message>
    <message>
        <source> unknow. </source>
        <translation> неизвестный. </translation>
    </message>
</context>
<context>
    <name>GsmModem</name>
    <message>
        <source>No SMS or call for %1: no modem is connected</source>
        <translation>Нет SMS и вызова по %1: модем не подключён</translation>
    </message>
    <message>
        <source>Further alarms without SMS or call: %1 (%2); no modem is connected</source>
        <translation>Ещё тревог без SMS и вызова: %1 (%2); модем не подключён</translation>
    </message>
    <message>
        <source>GSM modem lost: its AT port did not open again after the modem search. Texts and calls wait until it is connected again</source>
        <translation>GSM-модем потерян: его AT-порт не открылся снова после поиска модемов. Сообщения и вызовы ожидают, пока его снова не подключат</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 hung up: no audio from the modem for %3 s</source>
        <translation>Голосовой вызов на телефон %1 по %2 завершён: от модема нет звука %3 с</translation>
    </message>
    <message>
        <source>GSM modem lost: its ports closed while the SMS for %1 was under way. It waits with the other texts until the modem is connected again</source>
        <translation>GSM-модем потерян: его порты закрылись во время отправки SMS по %1. Оно ожидает вместе с другими сообщениями, пока модем не будет снова подключён</translation>
    </message>
    <message>
        <source>GSM modem lost: its ports closed during the call to phone %1 for %2. The call is made again when the modem is connected again</source>
        <translation>GSM-модем потерян: его порты закрылись во время вызова на телефон %1 по %2. Вызов будет повторён, когда модем снова подключат</translation>
    </message>
    <message>
        <source>GSM modem lost: its ports closed. Texts wait until it is connected again</source>
        <translation>GSM-модем потерян: его порты закрылись. Сообщения ожидают, пока его снова не подключат</translation>
    </message>
    <message>
        <source>GSM modem switched off: the SMS for %1 wait until it is connected again</source>
        <translation>GSM-модем выключен: SMS по %1 ждут, пока его снова не подключат</translation>
    </message>
    <message>
        <source>GSM modem switched off: the voice calls for %1 wait until it is connected again</source>
        <translation>GSM-модем выключен: голосовые вызовы по %1 ждут, пока его снова не подключат</translation>
    </message>
    <message>
        <source>Phone number %1 is not valid (digits and one leading &quot;+&quot;): it gets no SMS and no call, the first time for %2</source>
        <translation>Номер телефона %1 недействителен (цифры и один «+» в начале): на него не отправляются SMS и не совершаются вызовы, впервые по %2</translation>
    </message>
    <message>
        <source>SMS for %1 not sent: too many alarm texts are waiting</source>
        <translation>SMS по %1 не отправлено: в очереди слишком много тревожных сообщений</translation>
    </message>
    <message>
        <source>SMS for %1 not sent: the modem refused the text mode (%2)</source>
        <translation>SMS по %1 не отправлено: модем отклонил текстовый режим (%2)</translation>
    </message>
    <message>
        <source>SMS for %1: the modem refused the UCS2 character set (%2); the text goes in the GSM alphabet, its letters transliterated</source>
        <translation>SMS по %1: модем отклонил набор символов UCS2 (%2); сообщение отправляется в алфавите GSM, буквы транслитерированы</translation>
    </message>
    <message>
        <source>SMS for %1 to phone %2 refused by the modem: %3</source>
        <translation>SMS по %1 на телефон %2 отклонено модемом: %3</translation>
    </message>
    <message>
        <source>SMS for %1 to phone %2 not sent: no reply from the modem</source>
        <translation>SMS по %1 на телефон %2 не отправлено: модем не отвечает</translation>
    </message>
    <message>
        <source>SMS for %1 not sent: no reply from the modem</source>
        <translation>SMS по %1 не отправлено: модем не отвечает</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 given up after %3 attempts</source>
        <translation>Голосовой вызов на телефон %1 по %2 прекращён после %3 попыток</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 hung up at once: the message file %3 cannot be read (%4); the call counts as answered</source>
        <translation>Голосовой вызов на телефон %1 по %2 сразу завершён: не удаётся прочитать файл сообщения %3 (%4); вызов считается принятым</translation>
    </message>
    <message>
        <source>its read has not ended after %1 s</source>
        <translation>его чтение не завершилось за %1 с</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 hung up: the station quits</source>
        <translation>Голосовой вызов на телефон %1 по %2 прерван: станция завершает работу</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 not made: the station quits</source>
        <translation>Голосовой вызов на телефон %1 по %2 не выполнен: станция завершает работу</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 not answered (calls made: %3); no further call: the station quits</source>
        <translation>Голосовой вызов на телефон %1 по %2 без ответа (выполнено вызовов: %3); больше вызовов не будет: станция завершает работу</translation>
    </message>
    <message>
        <source>Voice call to phone %1 for %2 not heard (calls made: %3, without audio from the modem: %4); no further call: the station quits</source>
        <translation>Голосовой вызов на телефон %1 по %2 не прослушан (выполнено вызовов: %3, без звука от модема: %4); больше вызовов не будет: станция завершает работу</translation>
    </message>
    <message>
        <source>SMS for %1 to phone %2 not sent: the station quits</source>
        <translation>SMS по %1 на телефон %2 не отправлено: станция завершает работу</translation>
    </message>
    <message>
        <source>Phone number %1 is not valid (digits and one leading &quot;+&quot;): it gets no SMS and no call</source>
        <translation>Номер телефона %1 неверен (цифры и один &quot;+&quot; в начале): на него не отправляются SMS и не звонят</translation>
    </message>
    <message>
        <source>SMS not sent: the modem refused the text mode (%1)</source>
        <translation>SMS не отправлено: модем отказался перейти в текстовый режим (%1)</translation>
    </message>
    <message>
        <source>SMS not sent: the modem refused the UCS2 character set (%1)</source>
        <translation>SMS не отправлено: модем отказался от набора символов UCS2 (%1)</translation>
    </message>
    <message>
        <source>SMS to phone %1 not sent: no reply from the modem; the text is dropped</source>
        <translation>SMS на телефон %1 не отправлено: модем не отвечает; сообщение отброшено</translation>
    </message>
    <message>
        <source>SMS not sent: no reply from the modem; the text is dropped</source>
        <translation>SMS не отправлено: модем не отвечает; сообщение отброшено</translation>
    </message>
</context>
<context>
    <name>LanguageChange</name>
    <message>
        <source>Changing the language</source>
        <translation>Смена языка</translation>
    </message>
</context>
<context>
    <name>MailDispatcher</name>
    <message>
        <source>Email sent for %1</source>
        <translation>Письмо по %1 отправлено</translation>
    </message>
    <message>
        <source>Email for %1 not sent: %2</source>
        <translation>Письмо по %1 не отправлено: %2</translation>
    </message>
    <message>
        <source>Email for %1 not sent yet: %2; it is tried again in %3 s</source>
        <translation>Письмо по %1 ещё не отправлено: %2; следующая попытка через %3 с</translation>
    </message>
    <message>
        <source>Email for %1 not sent yet: %2; it is tried again now with the changed e-mail settings</source>
        <translation>Письмо по %1 ещё не отправлено: %2; оно отправляется снова сейчас с изменёнными настройками почты</translation>
    </message>
    <message>
        <source>Email for %1 not sent after %2 tries: %3</source>
        <translation>Письмо по %1 не отправлено после %2 попыток: %3</translation>
    </message>
    <message>
        <source>Email for %1 not sent: the station quits</source>
        <translation>Письмо по %1 не отправлено: станция завершает работу</translation>
    </message>
    <message>
        <source>Email for %1 not sent: too many alarm mails are waiting</source>
        <translation>Письмо по %1 не отправлено: в очереди слишком много тревожных писем</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Put back the files the folder lacks, or move the ones named out of it; then start the station again.</source>
        <translation>Верните файлы, которых не хватает в папке, или перенесите названные из неё; затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be opened.</source>
        <translation>&quot;%1&quot; не удаётся открыть.</translation>
    </message>
    <message>
        <source>XEL Dozidez</source>
        <translation>XEL Dozidez</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>Добавить объект</translation>
    </message>
    <message>
        <source>Add new object</source>
        <translation>Добавить новый объект</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>Добавить устройство</translation>
    </message>
    <message>
        <source>Add new device</source>
        <translation>Добавить новое устройство</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Изменить</translation>
    </message>
    <message>
        <source>Edit device or object</source>
        <translation>Изменить устройство или объект</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Remove device or object</source>
        <translation>Удалить устройство или объект</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation>Свернуть</translation>
    </message>
    <message>
        <source>Collapse or expand all branches</source>
        <translation>Свернуть или развернуть все ветви</translation>
    </message>
    <message>
        <source>Confirm Alarm</source>
        <translation>Подтвердить тревогу</translation>
    </message>
    <message>
        <source>Confirm all notification events</source>
        <translation>Подтвердить все события оповещения</translation>
    </message>
    <message>
        <source>Notification</source>
        <translation>Оповещение</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Выключить звук</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>History and Log</source>
        <translation>История и журнал</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Stop/Start communicating</source>
        <translation>Остановить/возобновить связь</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Can&apos;t use port 7754!</source>
        <translation>Невозможно использовать порт 7754!</translation>
    </message>
    <message>
        <source>Maybe the application is already running.</source>
        <translation>Возможно, программа уже запущена.</translation>
    </message>
    <message>
        <source>Can&apos;t use port 162</source>
        <translation>Невозможно использовать порт 162</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; is in use by another running station.</source>
        <translation>Папку &quot;%1&quot; использует другая запущенная станция.</translation>
    </message>
    <message>
        <source>Only one station may work in a folder at a time.</source>
        <translation>Только одна станция может работать в папке одновременно.</translation>
    </message>
    <message>
        <source>Expand this branch</source>
        <translation>Развернуть эту ветвь</translation>
    </message>
    <message>
        <source>WEB interface</source>
        <translation>WEB-интерфейс</translation>
    </message>
    <message>
        <source>&amp;Hide</source>
        <translation>&amp;Скрыть</translation>
    </message>
    <message>
        <source>&amp;Expand</source>
        <translation>&amp;Развернуть</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Выход</translation>
    </message>
    <message>
        <source>Export to file</source>
        <translation>Экспорт в файл</translation>
    </message>
    <message>
        <source>Unable to open file</source>
        <translation>Не удалось открыть файл</translation>
    </message>
    <message>
        <source>Unable to write file</source>
        <translation>Не удалось записать файл</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source> - Stop communication</source>
        <translation> - Остановить связь</translation>
    </message>
    <message>
        <source>ON-full control, OFF-only monitoring</source>
        <translation>ВКЛ. - полное управление, ВЫКЛ. - только мониторинг</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Охранный</translation>
    </message>
    <message>
        <source>Firefighter</source>
        <translation>Пожарный</translation>
    </message>
    <message>
        <source>Flooding</source>
        <translation>Затопление</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Пользовательский</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Влажность</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Температура</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Аккумулятор</translation>
    </message>
    <message>
        <source>Input 220_1</source>
        <translation>Вход 220_1</translation>
    </message>
    <message>
        <source>Input 220_2</source>
        <translation>Вход 220_2</translation>
    </message>
    <message>
        <source>Delete this object and all associated devices: %1?</source>
        <translation>Удалить этот объект и все связанные устройства: %1?</translation>
    </message>
    <message>
        <source>Delete the device and all related data in the database %1?</source>
        <translation>Удалить устройство и все связанные с ним данные в базе данных %1?</translation>
    </message>
    <message>
        <source>Move object &lt;b&gt;%1&lt;/b&gt;&lt;br&gt; to object &lt;b&gt;%2&lt;/b&gt;?</source>
        <translation>Переместить объект &lt;b&gt;%1&lt;/b&gt;&lt;br&gt; в объект &lt;b&gt;%2&lt;/b&gt;?</translation>
    </message>
    <message>
        <source>Move device &lt;b&gt;%1&lt;/b&gt;&lt;br&gt; to object &lt;b&gt;%2&lt;/b&gt;?</source>
        <translation>Переместить устройство &lt;b&gt;%1&lt;/b&gt;&lt;br&gt; в объект &lt;b&gt;%2&lt;/b&gt;?</translation>
    </message>
    <message>
        <source>Move the device</source>
        <translation>Перемещение устройства</translation>
    </message>
    <message>
        <source>Add objects</source>
        <translation>Добавление объектов</translation>
    </message>
    <message>
        <source>Edit device</source>
        <translation>Изменение устройства</translation>
    </message>
    <message>
        <source>Edit objects</source>
        <translation>Изменение объектов</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>GENERAL MESSAGE - </source>
        <translation>ОБЩЕЕ СООБЩЕНИЕ - </translation>
    </message>
    <message>
        <source>Error open the database</source>
        <translation>Ошибка открытия базы данных</translation>
    </message>
    <message>
        <source>The write-ahead log &quot;%1&quot; beside the database does not belong to it: it was left by another database, or by this one before a copy was put back over it. Nothing has been changed. To start with the database as it is, move &quot;%1&quot; and &quot;%2&quot; out of the folder.</source>
        <translation>Журнал упреждающей записи &quot;%1&quot; рядом с базой данных ей не принадлежит: его оставила другая база данных или эта же до того, как поверх неё вернули копию. Ничего не изменено. Чтобы запустить станцию с базой данных в её нынешнем виде, перенесите &quot;%1&quot; и &quot;%2&quot; из этой папки.</translation>
    </message>
    <message>
        <source>The disk that holds the database is full: the station could store no event. Nothing has been changed. Make room on the disk and start the station again.</source>
        <translation>Диск, на котором находится база данных, заполнен: станция не смогла бы сохранить ни одного события. Ничего не изменено. Освободите место на диске и запустите станцию снова.</translation>
    </message>
    <message>
        <source>Error create the database</source>
        <translation>Ошибка создания базы данных</translation>
    </message>
    <message>
        <source>Error work the database</source>
        <translation>Ошибка работы с базой данных</translation>
    </message>
    <message>
        <source>Error write to database</source>
        <translation>Ошибка записи в базу данных</translation>
    </message>
    <message>
        <source>Error update database</source>
        <translation>Ошибка обновления базы данных</translation>
    </message>
    <message>
        <source>Error update xeldevice database</source>
        <translation>Ошибка обновления таблицы устройств XEL базы данных</translation>
    </message>
    <message>
        <source>Error add column to the database</source>
        <translation>Ошибка добавления столбца в базу данных</translation>
    </message>
    <message>
        <source>Error update xeldata database</source>
        <translation>Ошибка обновления таблицы xeldata базы данных</translation>
    </message>
    <message>
        <source>Error work with the database</source>
        <translation>Ошибка работы с базой данных</translation>
    </message>
    <message>
        <source>Error delete from the database</source>
        <translation>Ошибка удаления из базы данных</translation>
    </message>
    <message>
        <source>Error select from the database</source>
        <translation>Ошибка выборки из базы данных</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>удалено</translation>
    </message>
    <message>
        <source>Events cannot be stored in the database; they are kept and written as soon as the database accepts them again.</source>
        <translation>События не удаётся сохранить в базе данных; они хранятся в памяти и будут записаны, как только база данных снова их примет.</translation>
    </message>
    <message>
        <source>Events are stored in the database again; %1 kept events were written.</source>
        <translation>События снова сохраняются в базе данных; записано %1 сохранённых событий.</translation>
    </message>
    <message>
        <source>%1 events wait to be stored and no more can be kept: newer events are lost until the database accepts events again.</source>
        <translation>%1 событий ожидают сохранения, и больше хранить в памяти невозможно: новые события теряются, пока база данных снова не станет принимать события.</translation>
    </message>
    <message>
        <source>The database file is damaged and takes no more events. They are kept in memory only, up to %1, and are lost when the station ends.</source>
        <translation>Файл базы данных повреждён и больше не принимает событий. Они хранятся только в памяти, до %1, и будут потеряны, когда станция завершит работу.</translation>
    </message>
    <message>
        <source>The database file is damaged: the change of the tree is not stored in it.</source>
        <translation>Файл базы данных повреждён: изменение дерева в нём не сохранено.</translation>
    </message>
    <message>
        <source>The database file is damaged: no events are deleted from it.</source>
        <translation>Файл базы данных повреждён: события из него не удаляются.</translation>
    </message>
    <message>
        <source>The database file is damaged: no copy of it is made; the copies made before are kept.</source>
        <translation>Файл базы данных повреждён: его копия не создана; ранее созданные копии сохранены.</translation>
    </message>
    <message>
        <source>The rolling check of the database file cannot make its steps: %1</source>
        <translation>Поэтапная проверка файла базы данных не может выполнить свои шаги: %1</translation>
    </message>
    <message>
        <source>The rolling check of the database file makes its steps again.</source>
        <translation>Поэтапная проверка файла базы данных снова выполняет свои шаги.</translation>
    </message>
    <message>
        <source>The rolling check of the database file reads every table and index again.</source>
        <translation>Поэтапная проверка файла базы данных снова читает все таблицы и индексы.</translation>
    </message>
    <message>
        <source>The rolling check of the database file leaves out: %1</source>
        <translation>Поэтапная проверка файла базы данных пропускает: %1</translation>
    </message>
    <message>
        <source>The database file could not be checked: no copy of it is made now.</source>
        <translation>Файл базы данных не удалось проверить: его копия сейчас не создана.</translation>
    </message>
    <message>
        <source>The database file is damaged: the history cannot be read from it.</source>
        <translation>Файл базы данных повреждён: историю из него прочитать невозможно.</translation>
    </message>
    <message>
        <source>The database file is damaged: the history cannot be exported.</source>
        <translation>Файл базы данных повреждён: историю экспортировать невозможно.</translation>
    </message>
    <message>
        <source>%1 events are kept in memory and no more can be kept: newer events are lost.</source>
        <translation>%1 событий хранится в памяти, и больше хранить невозможно: более новые события теряются.</translation>
    </message>
    <message>
        <source>%1 newer events could not be kept and are lost.</source>
        <translation>%1 новых событий не удалось сохранить, они потеряны.</translation>
    </message>
    <message>
        <source>%1 events wait to be stored in the database; they will be lost if the station quits now.</source>
        <translation>%1 событий ожидают сохранения в базе данных; если станция завершит работу сейчас, они будут потеряны.</translation>
    </message>
    <message>
        <source>SMS texts, calls or emails of these alarms have not gone out yet: %1. What has not gone out a few seconds after the quit is not sent.</source>
        <translation>SMS, вызовы или письма этих тревог ещё не отправлены: %1. То, что не будет отправлено в течение нескольких секунд после выхода, не отправляется.</translation>
    </message>
    <message>
        <source>No keyring keeps passwords here: the e-mail password and the SNMP communities are kept in the settings file, readable by you only.</source>
        <translation>Хранилища ключей для паролей нет: пароль почты и сообщества SNMP хранятся в файле настроек, который можете читать только вы.</translation>
    </message>
    <message>
        <source>Error insert to the database</source>
        <translation>Ошибка записи в базу данных</translation>
    </message>
    <message>
        <source>unable to copy file &quot;%1&quot; (%2)</source>
        <translation>не удалось скопировать файл &quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>unable to remove file &quot;%1&quot;</source>
        <translation>не удалось удалить файл &quot;%1&quot;</translation>
    </message>
    <message>
        <source>unable to copy file &quot;%1&quot;</source>
        <translation>не удалось скопировать файл &quot;%1&quot;</translation>
    </message>
    <message>
        <source>The object &quot;%1&quot; that this device was to be added to has been removed. Add the device under &quot;%2&quot;?</source>
        <translation>Объект &quot;%1&quot;, в который должно было быть добавлено это устройство, удалён. Добавить устройство в &quot;%2&quot;?</translation>
    </message>
    <message>
        <source>XEL-08 link: identity %1 of %2 is claimed from %3 while linked from %4; two devices may report the same identity, and each new connection takes the link</source>
        <translation>Канал XEL-08: идентификатор %1 устройства %2 заявлен с адреса %3, пока канал установлен с адреса %4; возможно, два устройства имеют одинаковый идентификатор, и каждое новое соединение забирает канал</translation>
    </message>
    <message>
        <source>XEL-08 link: new device with identity %1 from %2 refused: %3 devices added by the link are stored, the most allowed; further new devices are refused until one of them is removed or given an address</source>
        <translation>Канал XEL-08: новое устройство с идентификатором %1 с адреса %2 отклонено: сохранено устройств, добавленных каналом: %3, это наибольшее допустимое число; дальнейшие новые устройства будут отклоняться, пока одно из них не будет удалено или не получит адрес</translation>
    </message>
    <message>
        <source>The database file &quot;%1&quot; is damaged. It is kept for repair, unchanged, as &quot;%2&quot; in the same folder (with its write-ahead log), and a new &quot;%1&quot; with the tree and the XEL-08 settings takes the events from now on.</source>
        <translation>Файл базы данных &quot;%1&quot; повреждён. Он сохранён для восстановления без изменений как &quot;%2&quot; в той же папке (вместе с журналом упреждающей записи), а события теперь принимает новый &quot;%1&quot; с деревом и настройками XEL-08.</translation>
    </message>
    <message>
        <source>The %1 events kept in memory since the damage was found are written into it.</source>
        <translation>События, хранившиеся в памяти после обнаружения повреждения (%1), записываются в него.</translation>
    </message>
    <message>
        <source>The README (&quot;The database&quot;) says how to join or repair them.</source>
        <translation>Как объединить или восстановить их, описано в README (раздел &quot;The database&quot;).</translation>
    </message>
    <message>
        <source>Hide the tab area</source>
        <translation>Скрыть область вкладок</translation>
    </message>
    <message>
        <source>Show the tab area</source>
        <translation>Показать область вкладок</translation>
    </message>
    <message>
        <source>The backup folder &quot;%1&quot; does not exist: no copy of the database is made in it. The folders are listed under &quot;Back up to:&quot; in the settings (page &quot;Database&quot;).</source>
        <translation>Папки резервных копий &quot;%1&quot; нет: копия базы данных в ней не создана. Папки перечислены в &quot;Резервные копии в:&quot; в настройках (страница &quot;База данных&quot;).</translation>
    </message>
    <message>
        <source>Database copy</source>
        <translation>Копия базы данных</translation>
    </message>
</context>
<context>
    <name>Notification</name>
    <message>
        <source>Alarm Notification</source>
        <translation>Оповещение о тревогах</translation>
    </message>
    <message>
        <source>Modems</source>
        <translation>Модемы</translation>
    </message>
    <message>
        <source>Interfaces</source>
        <translation>Интерфейсы</translation>
    </message>
    <message>
        <source>Select modem:</source>
        <translation>Выберите модем:</translation>
    </message>
    <message>
        <source>Phone number: </source>
        <translation>Номер телефона: </translation>
    </message>
    <message>
        <source>IMEI:</source>
        <translation>IMEI:</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Подключить</translation>
    </message>
    <message>
        <source>Numbers for notification</source>
        <translation>Номера для оповещения</translation>
    </message>
    <message>
        <source>SMS</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>Call</source>
        <translation>Вызов</translation>
    </message>
    <message>
        <source>Phone number 1</source>
        <translation>Номер телефона 1</translation>
    </message>
    <message>
        <source>Phone number 2</source>
        <translation>Номер телефона 2</translation>
    </message>
    <message>
        <source>Phone number 3</source>
        <translation>Номер телефона 3</translation>
    </message>
    <message>
        <source>Calls follow each phone&apos;s own Call box on the Modems page.</source>
        <translation>Вызовы получают те телефоны, у которых на странице «Модемы» отмечен собственный флажок «Вызов».</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Почта</translation>
    </message>
    <message>
        <source>Send Email</source>
        <translation>Отправлять письма</translation>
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
        <translation>Имя пользователя:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Recipient:</source>
        <translation>Получатель:</translation>
    </message>
    <message>
        <source>VoIP Gateway</source>
        <translation>VoIP-шлюз</translation>
    </message>
    <message>
        <source>E1 port error</source>
        <translation>Ошибка порта E1</translation>
    </message>
    <message>
        <source>D channel error</source>
        <translation>Ошибка D-канала</translation>
    </message>
    <message>
        <source>Ethernet error</source>
        <translation>Ошибка Ethernet</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Связь потеряна</translation>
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
        <translation>Влажность</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Температура</translation>
    </message>
    <message>
        <source>Battery voltage</source>
        <translation>Напряжение батареи</translation>
    </message>
    <message>
        <source>Input 220V #1</source>
        <translation>Вход 220 В №1</translation>
    </message>
    <message>
        <source>Input 220V #2</source>
        <translation>Вход 220 В №2</translation>
    </message>
    <message>
        <source>CTS</source>
        <translation>КДТ</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Searching for modems...</source>
        <translation>Поиск модемов...</translation>
    </message>
    <message>
        <source>No modems</source>
        <translation>Модемов нет</translation>
    </message>
    <message>
        <source>Phone number %1 may hold only digits and one leading &quot;+&quot;: it gets no SMS and no call</source>
        <translation>Номер телефона %1 может содержать только цифры и один начальный «+»: на него не отправляются SMS и не совершаются вызовы</translation>
    </message>
    <message>
        <source>%1: the alarms get no email</source>
        <translation>%1: письма о тревогах не отправляются</translation>
    </message>
    <message>
        <source>Saved. These fields cannot be used:</source>
        <translation>Сохранено. Эти поля нельзя использовать:</translation>
    </message>
    <message>
        <source>The e-mail settings must not contain line breaks</source>
        <translation>Настройки почты не могут содержать переводов строки</translation>
    </message>
    <message>
        <source>The modem&apos;s ports did not open</source>
        <translation>Порты модема не открылись</translation>
    </message>
</context>
<context>
    <name>OtherPrograms</name>
    <message>
        <source>%1 (process %2)</source>
        <translation>%1 (процесс %2)</translation>
    </message>
    <message>
        <source>process %1</source>
        <translation>процесс %1</translation>
    </message>
    <message>
        <source>a program whose process the system does not name</source>
        <translation>программа, процесс которой система не называет</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source> - E1 Port %1 failed</source>
        <translation> - Сбой порта E1 %1</translation>
    </message>
    <message>
        <source> - E1 Port %1 restored</source>
        <translation> - Порт E1 %1 восстановлен</translation>
    </message>
    <message>
        <source> - Status of the D channel #%1 failed</source>
        <translation> - Сбой состояния D-канала №%1</translation>
    </message>
    <message>
        <source> - Status of the D channel #%1 restore</source>
        <translation> - Состояние D-канала №%1 восстановлено</translation>
    </message>
    <message>
        <source> - Ethernet Port %1 failed</source>
        <translation> - Сбой порта Ethernet %1</translation>
    </message>
    <message>
        <source> - Ethernet Port %1 restored</source>
        <translation> - Порт Ethernet %1 восстановлен</translation>
    </message>
    <message>
        <source> - Connection to device lost</source>
        <translation> - Связь с устройством потеряна</translation>
    </message>
    <message>
        <source> - Connection to device restored</source>
        <translation> - Связь с устройством восстановлена</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Undefined</source>
        <translation> - Trap: изменение состояния интерфейса E1 №%1: не определено</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Unused</source>
        <translation> - Trap: изменение состояния интерфейса E1 №%1: не используется</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Reset</source>
        <translation> - Trap: изменение состояния интерфейса E1 №%1: сброс</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Normal</source>
        <translation> - Trap: изменение состояния интерфейса E1 №%1: норма</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Loss</source>
        <translation> - Trap: изменение состояния интерфейса E1 №%1: потеря сигнала</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Aiss</source>
        <translation> - Trap: изменение состояния интерфейса E1 №%1: AIS</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Ais16s</source>
        <translation> - Trap: изменение состояния интерфейса E1 №%1: AIS16</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Rais</source>
        <translation> - Trap: изменение состояния интерфейса E1 №%1: RAI</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface #%1 Unknow</source>
        <translation> - Trap: изменение состояния интерфейса E1 №%1: неизвестно</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the D channel #%1 Undefined</source>
        <translation> - Trap: изменение состояния D-канала №%1: не определено</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the D channel #%1 Unused</source>
        <translation> - Trap: изменение состояния D-канала №%1: не используется</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the D channel #%1 Up</source>
        <translation> - Trap: изменение состояния D-канала №%1: включен</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the D channel #%1 Down</source>
        <translation> - Trap: изменение состояния D-канала №%1: выключен</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the D channel #%1 Reset</source>
        <translation> - Trap: изменение состояния D-канала №%1: сброс</translation>
    </message>
    <message>
        <source> - Trap: ac0 temperature is higher than the threshold.</source>
        <translation> - Trap: температура ac0 выше порога.</translation>
    </message>
    <message>
        <source> - Trap: ac1 temperature is higher than the threshold.</source>
        <translation> - Trap: температура ac1 выше порога.</translation>
    </message>
    <message>
        <source> - Trap: extTemp temperature is higher than the threshold.</source>
        <translation> - Trap: внешняя температура (extTemp) выше порога.</translation>
    </message>
    <message>
        <source> - Trap: intTemp temperature is higher than the threshold.</source>
        <translation> - Trap: внутренняя температура (intTemp) выше порога.</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (sigint)</source>
        <translation> - Trap: завершение программы (sigint)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (sigbus)</source>
        <translation> - Trap: завершение программы (sigbus)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (sigsegv)</source>
        <translation> - Trap: завершение программы (sigsegv)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (sigpipe)</source>
        <translation> - Trap: завершение программы (sigpipe)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (sigterm)</source>
        <translation> - Trap: завершение программы (sigterm)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (esCmdReboot)</source>
        <translation> - Trap: завершение программы (esCmdReboot)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (esCmdExit)</source>
        <translation> - Trap: завершение программы (esCmdExit)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (esCsProg)</source>
        <translation> - Trap: завершение программы (esCsProg)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (esCsKern)</source>
        <translation> - Trap: завершение программы (esCsKern)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (esSocketErr)</source>
        <translation> - Trap: завершение программы (esSocketErr)</translation>
    </message>
    <message>
        <source> - Trap: Exit of the program (unknow)</source>
        <translation> - Trap: завершение программы (неизвестная причина)</translation>
    </message>
    <message>
        <source> - Trap: Media processor #0 status: Disable</source>
        <translation> - Trap: состояние медиапроцессора №0: выключен</translation>
    </message>
    <message>
        <source> - Trap: Media processor #0 status: Enable</source>
        <translation> - Trap: состояние медиапроцессора №0: включен</translation>
    </message>
    <message>
        <source> - Trap: Media processor #1 status: Disable</source>
        <translation> - Trap: состояние медиапроцессора №1: выключен</translation>
    </message>
    <message>
        <source> - Trap: Media processor #1 status: Enable</source>
        <translation> - Trap: состояние медиапроцессора №1: включен</translation>
    </message>
    <message>
        <source> - Trap: Media processor status: Unknow</source>
        <translation> - Trap: состояние медиапроцессора: неизвестно</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is in an inactive state</source>
        <translation> - Шлейф %1 (%2) в неактивном состоянии</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is in the normal state</source>
        <translation> - Шлейф %1 (%2) в нормальном состоянии</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is went into alarm state</source>
        <translation> - Шлейф %1 (%2) перешёл в состояние тревоги</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is in a state of fire alarm</source>
        <translation> - Шлейф %1 (%2) в состоянии пожарной тревоги</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is in a state of &quot;flooding&quot;</source>
        <translation> - Шлейф %1 (%2) в состоянии «затопление»</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is damaged</source>
        <translation> - Шлейф %1 (%2) повреждён</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) is in an undefined state</source>
        <translation> - Шлейф %1 (%2) в неопределённом состоянии</translation>
    </message>
    <message>
        <source> - Humidity sensor inactive</source>
        <translation> - Датчик влажности неактивен</translation>
    </message>
    <message>
        <source> - Alarm! Humidity went beyond</source>
        <translation> - Тревога! Влажность вышла за пределы</translation>
    </message>
    <message>
        <source> - Humidity within the specified thresholds</source>
        <translation> - Влажность в заданных пределах</translation>
    </message>
    <message>
        <source> - Temperature sensor inactive</source>
        <translation> - Датчик температуры неактивен</translation>
    </message>
    <message>
        <source> - Alarm! The temperature went beyond</source>
        <translation> - Тревога! Температура вышла за пределы</translation>
    </message>
    <message>
        <source> - Temperature within the specified thresholds</source>
        <translation> - Температура в заданных пределах</translation>
    </message>
    <message>
        <source> - Battery voltage within the specified threshold</source>
        <translation> - Напряжение аккумулятора в заданных пределах</translation>
    </message>
    <message>
        <source> - Alarm! The battery voltage is out of range</source>
        <translation> - Тревога! Напряжение аккумулятора вне пределов</translation>
    </message>
    <message>
        <source> - Voltage present 220 V input #%1 (%2) - Norm state</source>
        <translation> - Наличие напряжения 220 В, вход №%1 (%2) - норма</translation>
    </message>
    <message>
        <source> - Voltage present 220 V input #%1 (%2) - Alarm state</source>
        <translation> - Наличие напряжения 220 В, вход №%1 (%2) - тревога</translation>
    </message>
    <message>
        <source> - Voltage present 220 V input #%1 (%2) - Inactive state</source>
        <translation> - Наличие напряжения 220 В, вход №%1 (%2) - неактивен</translation>
    </message>
    <message>
        <source> - Trap: Crossing the humidity threshold</source>
        <translation> - Trap: пересечение порога влажности</translation>
    </message>
    <message>
        <source> - Trap: Alarm! Crossing the temperature threshold</source>
        <translation> - Trap: тревога! Пересечение порога температуры</translation>
    </message>
    <message>
        <source> - Trap: Crossing battery voltage threshold</source>
        <translation> - Trap: пересечение порога напряжения аккумулятора</translation>
    </message>
    <message>
        <source>no value</source>
        <translation>нет значения</translation>
    </message>
    <message>
        <source> - Trap: Voltage present 220 V input #%1: Disconnected state</source>
        <translation> - Trap: наличие напряжения 220 В, вход №%1: отключено</translation>
    </message>
    <message>
        <source> - Trap: Changing the status of the sensor 220V input #%1: On</source>
        <translation> - Trap: изменение состояния датчика входа 220 В №%1: вкл.</translation>
    </message>
    <message>
        <source> - Trap: Changing the status of the sensor 220V input #%1: Off</source>
        <translation> - Trap: изменение состояния датчика входа 220 В №%1: выкл.</translation>
    </message>
    <message>
        <source> - Trap: Change of loop condition #%1: Disconnected</source>
        <translation> - Trap: изменение состояния шлейфа №%1: отключён</translation>
    </message>
    <message>
        <source> - Trap: Change of loop condition #%1: Norm</source>
        <translation> - Trap: изменение состояния шлейфа №%1: норма</translation>
    </message>
    <message>
        <source> - Trap: Change of loop condition #%1: Alarm</source>
        <translation> - Trap: изменение состояния шлейфа №%1: тревога</translation>
    </message>
    <message>
        <source> - Trap: Change of loop condition #%1: Fire</source>
        <translation> - Trap: изменение состояния шлейфа №%1: пожар</translation>
    </message>
    <message>
        <source> - Trap: Change of loop condition #%1: Flooding</source>
        <translation> - Trap: изменение состояния шлейфа №%1: затопление</translation>
    </message>
    <message>
        <source> - Trap: Change of loop condition #%1: Damage</source>
        <translation> - Trap: изменение состояния шлейфа №%1: повреждение</translation>
    </message>
    <message>
        <source> - (User command) Stop communication</source>
        <translation> - (Команда оператора) Остановить связь</translation>
    </message>
    <message>
        <source> - (User command) Restore communication</source>
        <translation> - (Команда оператора) Восстановить связь</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) bypass mode enabled</source>
        <translation> - Шлейф %1 (%2): режим обхода включён</translation>
    </message>
    <message>
        <source> - Loop %1 (%2) bypass mode disabled</source>
        <translation> - Шлейф %1 (%2): режим обхода выключен</translation>
    </message>
    <message>
        <source> - Device type did not match</source>
        <translation> - Тип устройства не совпал</translation>
    </message>
    <message>
        <source> - CTS #%1(%2) inactive </source>
        <translation> - КДТ №%1(%2) неактивен </translation>
    </message>
    <message>
        <source> - CTS #%1(%2) the temperature went beyond</source>
        <translation> - КДТ №%1(%2): температура вышла за пределы</translation>
    </message>
    <message>
        <source> - CTS #%1(%2) is in the normal state </source>
        <translation> - КДТ №%1(%2) в нормальном состоянии </translation>
    </message>
    <message>
        <source> - Trap: Ammount of free memory is &lt; threshold.</source>
        <translation> - Trap: объём свободной памяти меньше порога.</translation>
    </message>
    <message>
        <source> - Trap: Load on the #%1 E1 channel exceeded the threshold.</source>
        <translation> - Trap: нагрузка на канал E1 №%1 превысила порог.</translation>
    </message>
    <message>
        <source> - Trap: The load on the SIP channels has exceeded the threshold.</source>
        <translation> - Trap: нагрузка на SIP-каналы превысила порог.</translation>
    </message>
    <message>
        <source> - Trap: CTS #%1(%2) crossing the temperature threshold</source>
        <translation> - Trap: КДТ №%1(%2): пересечение порога температуры</translation>
    </message>
    <message>
        <source>Are you sure you want to delete </source>
        <translation>Вы действительно хотите удалить </translation>
    </message>
    <message>
        <source>the event history before</source>
        <translation>историю событий до</translation>
    </message>
    <message>
        <source>Clean database</source>
        <translation>Очистка базы данных</translation>
    </message>
    <message>
        <source>Systray</source>
        <translation>Системный трей</translation>
    </message>
    <message>
        <source>I couldn&apos;t detect any system tray on this system.</source>
        <translation>Не удалось обнаружить системный трей в этой системе.</translation>
    </message>
    <message>
        <source>Confirm all alarms?</source>
        <translation>Подтвердить все тревоги?</translation>
    </message>
    <message>
        <source>A device with such an IP address already exists, continue?</source>
        <translation>Устройство с таким IP-адресом уже существует, продолжить?</translation>
    </message>
    <message>
        <source>Quit the application?</source>
        <translation>Выйти из программы?</translation>
    </message>
    <message>
        <source>Reboot device?</source>
        <translation>Перезагрузить устройство?</translation>
    </message>
    <message>
        <source>The changes you made will be lost, continue?</source>
        <translation>Внесённые изменения будут потеряны, продолжить?</translation>
    </message>
    <message>
        <source>XEL Dozidez</source>
        <translation>XEL Dozidez</translation>
    </message>
    <message>
        <source>IP address already exists</source>
        <translation>Такой IP-адрес уже существует</translation>
    </message>
    <message>
        <source>Bad IP address</source>
        <translation>Неверный IP-адрес</translation>
    </message>
    <message>
        <source>LOSS</source>
        <translation>ПОТЕРЯ</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>включен</translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>выключен</translation>
    </message>
    <message>
        <source> - Trap: Change the status of the E1 interface # </source>
        <translation> - Trap: изменение состояния интерфейса E1 № </translation>
    </message>
    <message>
        <source> - Trap: Change the status of the D channel #</source>
        <translation> - Trap: изменение состояния D-канала №</translation>
    </message>
    <message>
        <source> - Trap: Crossing the temperature threshold: </source>
        <translation> - Trap: пересечение температурного порога: </translation>
    </message>
    <message>
        <source>Inactive</source>
        <translation>Неактивен</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Тревога</translation>
    </message>
    <message>
        <source>Firefighter</source>
        <translation>Пожарный</translation>
    </message>
    <message>
        <source>Flooding</source>
        <translation>Затопление</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>ВКЛ.</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>ВЫКЛ.</translation>
    </message>
    <message>
        <source>Norm</source>
        <translation>Норма</translation>
    </message>
    <message>
        <source> unknow. </source>
        <translation> неизвестна. </translation>
    </message>
</context>
<context>
    <name>SettingDialog</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Размер шрифта</translation>
    </message>
    <message>
        <source>Icon size</source>
        <translation>Размер значков</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Current language:</source>
        <translation>Текущий язык:</translation>
    </message>
    <message>
        <source>Polling interval</source>
        <translation>Интервал опроса</translation>
    </message>
    <message>
        <source>  For all types of devices</source>
        <translation>  Для всех типов устройств</translation>
    </message>
    <message>
        <source>Seconds:</source>
        <translation>Секунд:</translation>
    </message>
    <message>
        <source>Digital VoIP Gateway</source>
        <translation>Цифровой VoIP-шлюз</translation>
    </message>
    <message>
        <source>SFP VoIP Converter</source>
        <translation>SFP VoIP-конвертер</translation>
    </message>
    <message>
        <source>Number of repetitions</source>
        <translation>Количество повторов</translation>
    </message>
    <message>
        <source>Time-out</source>
        <translation>Время ожидания</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>База данных</translation>
    </message>
    <message>
        <source>Database file:</source>
        <translation>Файл базы данных:</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Back up to:</source>
        <translation>Резервные копии в:</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Добавить...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Manual copy database_descr_dd_MM_yy__hh_mm_ss</source>
        <translation>Ручная копия database_descr_dd_MM_yy__hh_mm_ss</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Описание:</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>Scheduler</source>
        <translation>Планировщик</translation>
    </message>
    <message>
        <source>Automatic copy creation</source>
        <translation>Автоматическое создание копий</translation>
    </message>
    <message>
        <source>Period:</source>
        <translation>Период:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Время:</translation>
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
        <translation>Вс</translation>
    </message>
    <message>
        <source>Automatically delete the previous copy</source>
        <translation>Автоматически удалять предыдущую копию</translation>
    </message>
    <message>
        <source>Older than 1 week</source>
        <translation>Старше 1 недели</translation>
    </message>
    <message>
        <source>Older than 1 month</source>
        <translation>Старше 1 месяца</translation>
    </message>
    <message>
        <source>Older than 3 month</source>
        <translation>Старше 3 месяцев</translation>
    </message>
    <message>
        <source>Older than 6 month</source>
        <translation>Старше 6 месяцев</translation>
    </message>
    <message>
        <source>Older than 1 year</source>
        <translation>Старше 1 года</translation>
    </message>
    <message>
        <source>Automatically cleaning history</source>
        <translation>Автоматическая очистка истории</translation>
    </message>
    <message>
        <source>Everyday</source>
        <translation>Ежедневно</translation>
    </message>
    <message>
        <source>By days</source>
        <translation>По дням</translation>
    </message>
    <message>
        <source>Once a month</source>
        <translation>Раз в месяц</translation>
    </message>
    <message>
        <source>Day:</source>
        <translation>День:</translation>
    </message>
    <message>
        <source>Changing the language</source>
        <translation>Смена языка</translation>
    </message>
    <message>
        <source>Changing the language will take effect 
 after the program is restarted!</source>
        <translation>Смена языка вступит в силу 
 после перезапуска программы!</translation>
    </message>
    <message>
        <source>Open Directory</source>
        <translation>Открыть папку</translation>
    </message>
    <message>
        <source>There must be at least one path</source>
        <translation>Должен быть хотя бы один путь</translation>
    </message>
</context>
<context>
    <name>Smtp</name>
    <message>
        <source>The e-mail settings must not contain line breaks</source>
        <translation>Настройки почты не могут содержать переводов строки</translation>
    </message>
    <message>
        <source>No SMTP server is set</source>
        <translation>SMTP-сервер не указан</translation>
    </message>
    <message>
        <source>The SMTP server port must be a number from 1 to 65535</source>
        <translation>Порт SMTP-сервера должен быть числом от 1 до 65535</translation>
    </message>
    <message>
        <source>No recipient is set</source>
        <translation>Получатель не указан</translation>
    </message>
    <message>
        <source>Only one recipient address may be given</source>
        <translation>Можно указать только один адрес получателя</translation>
    </message>
    <message>
        <source>E-mail addresses must not contain angle brackets</source>
        <translation>Адреса почты не могут содержать угловых скобок</translation>
    </message>
    <message>
        <source>Message sent</source>
        <translation>Сообщение отправлено</translation>
    </message>
    <message>
        <source>Failed to send message</source>
        <translation>Не удалось отправить сообщение</translation>
    </message>
    <message>
        <source>The SMTP server sent an over-long reply</source>
        <translation>SMTP-сервер прислал слишком длинный ответ</translation>
    </message>
    <message>
        <source>Unexpected reply from SMTP server: %1</source>
        <translation>Неожиданный ответ SMTP-сервера: %1</translation>
    </message>
    <message>
        <source>The connection to the SMTP server is not encrypted</source>
        <translation>Соединение с SMTP-сервером не зашифровано</translation>
    </message>
    <message>
        <source>Connection to the SMTP server failed: %1</source>
        <translation>Не удалось соединиться с SMTP-сервером: %1</translation>
    </message>
    <message>
        <source>TLS: %1</source>
        <translation>TLS: %1</translation>
    </message>
    <message>
        <source>The SMTP server closed the connection</source>
        <translation>SMTP-сервер закрыл соединение</translation>
    </message>
    <message>
        <source>No encrypted connection to the SMTP server within %1 s</source>
        <translation>Нет зашифрованного соединения с SMTP-сервером в течение %1 с</translation>
    </message>
    <message>
        <source>No reply from the SMTP server within %1 s</source>
        <translation>Нет ответа SMTP-сервера в течение %1 с</translation>
    </message>
</context>
<context>
    <name>SnmpClient</name>
    <message>
        <source>Traps dropped by the system: %1; the trap socket&apos;s receive buffer was full</source>
        <translation>Сообщений SNMP Trap отброшено системой: %1; приёмный буфер сокета Trap был переполнен</translation>
    </message>
    <message>
        <source>Traps not stored: %1; they reached the trap socket after the quit&apos;s last read of it</source>
        <translation>Сообщений SNMP Trap не сохранено: %1; они пришли в сокет Trap после его последнего чтения при выходе</translation>
    </message>
</context>
<context>
    <name>StartWaitBox</name>
    <message>
        <source>Quit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Another program has the database &quot;%1&quot; open: %2.
XEL Dozidez reads nothing of the file while another program has it open, and starts by itself once that program has closed it. Close that program, or press Quit to end the start; nothing has been changed.</source>
        <translation>База данных &quot;%1&quot; открыта в другой программе: %2.
XEL Dozidez ничего не читает из файла, пока он открыт в другой программе, и запустится сама, как только эта программа его закроет. Закройте эту программу или нажмите &quot;Выход&quot;, чтобы завершить запуск; ничего не изменено.</translation>
    </message>
</context>
<context>
    <name>XelForm</name>
    <message>
        <source> - Settings not written to the device: </source>
        <translation> - Настройки не записаны в устройство: </translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>ВЫКЛ.</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>ВКЛ.</translation>
    </message>
    <message>
        <source>Fill in the device settings</source>
        <translation>Заполните настройки устройства</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Устройство</translation>
    </message>
    <message>
        <source>Take control</source>
        <translation>Взять под контроль</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Device Web interface</source>
        <translation>Веб-интерфейс устройства</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Мониторинг</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Шлейф</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Название:</translation>
    </message>
    <message>
        <source>State:</source>
        <translation>Состояние:</translation>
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
        <translation>В работе</translation>
    </message>
    <message>
        <source>Inactive</source>
        <translation>Неактивен</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Охранный</translation>
    </message>
    <message>
        <source>Firefighter</source>
        <translation>Пожарный</translation>
    </message>
    <message>
        <source>Flooding</source>
        <translation>Затопление</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Пользовательский</translation>
    </message>
    <message>
        <source>Sensor 220V</source>
        <translation>Датчик 220В</translation>
    </message>
    <message>
        <source>Auxiliary power output operating mode</source>
        <translation>Режим работы вспомогательного выхода питания</translation>
    </message>
    <message>
        <source>Sound alarm</source>
        <translation>Звуковая сигнализация</translation>
    </message>
    <message>
        <source>Loop power supply </source>
        <translation>Питание шлейфов </translation>
    </message>
    <message>
        <source>Disconnect power supply of loops [2..15] seconds </source>
        <translation>Отключить питание шлейфов [2..15] секунд </translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>Отключить</translation>
    </message>
    <message>
        <source>%, °C, V</source>
        <translation>%, °C, В</translation>
    </message>
    <message>
        <source>Lower 
threshold:</source>
        <translation>Нижний 
порог:</translation>
    </message>
    <message>
        <source>Current 
value:</source>
        <translation>Текущее 
значение:</translation>
    </message>
    <message>
        <source>Upper 
threshold:</source>
        <translation>Верхний 
порог:</translation>
    </message>
    <message>
        <source>Temperature, °C</source>
        <translation>Температура, °C</translation>
    </message>
    <message>
        <source>Humidity, %</source>
        <translation>Влажность, %</translation>
    </message>
    <message>
        <source>Battery voltage, V</source>
        <translation>Напряжение аккумулятора, В</translation>
    </message>
    <message>
        <source>Input monitoring 220V</source>
        <translation>Контроль входов 220В</translation>
    </message>
    <message>
        <source>Control:</source>
        <translation>Контроль:</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Описание</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Сбросить</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Статистика</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>Up time:</source>
        <translation>Время работы:</translation>
    </message>
    <message>
        <source>Device time:</source>
        <translation>Время устройства:</translation>
    </message>
    <message>
        <source>Computer time:</source>
        <translation>Время компьютера:</translation>
    </message>
    <message>
        <source>---</source>
        <translation>---</translation>
    </message>
    <message>
        <source>Synchronize</source>
        <translation>Синхронизировать</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Питание</translation>
    </message>
    <message>
        <source>Main power supply:</source>
        <translation>Основное питание:</translation>
    </message>
    <message>
        <source>Battery:</source>
        <translation>Аккумулятор:</translation>
    </message>
    <message>
        <source>Humidity:</source>
        <translation>Влажность:</translation>
    </message>
    <message>
        <source>Temperature:</source>
        <translation>Температура:</translation>
    </message>
    <message>
        <source>Battery voltage:</source>
        <translation>Напряжение аккумулятора:</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>Сервисы</translation>
    </message>
    <message>
        <source>Dozidez status (Ethernet):</source>
        <translation>Состояние Dozidez (Ethernet):</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Остановлено</translation>
    </message>
    <message>
        <source>Status SMTP:</source>
        <translation>Состояние SMTP:</translation>
    </message>
    <message>
        <source>Dozidez status (GPRS):</source>
        <translation>Состояние Dozidez (GPRS):</translation>
    </message>
    <message>
        <source>Not supported</source>
        <translation>Не поддерживается</translation>
    </message>
    <message>
        <source>Status SPI:</source>
        <translation>Состояние SPI:</translation>
    </message>
    <message>
        <source>Status SNMP:</source>
        <translation>Состояние SNMP:</translation>
    </message>
    <message>
        <source>In progress:      OK - 0          Errors - 0</source>
        <translation>В работе:      OK - 0          Ошибки - 0</translation>
    </message>
    <message>
        <source>Reset statistics </source>
        <translation>Сбросить статистику </translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>Device name:</source>
        <translation>Название устройства:</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>Серийный номер:</translation>
    </message>
    <message>
        <source>00:NO:__:IN:FO:00</source>
        <translation>00:NO:__:IN:FO:00</translation>
    </message>
    <message>
        <source>Software version:</source>
        <translation>Версия ПО:</translation>
    </message>
    <message>
        <source>_NOT_RECEIVED_</source>
        <translation>_НЕ_ПОЛУЧЕНО_</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Сеть</translation>
    </message>
    <message>
        <source>IP address:</source>
        <translation>IP-адрес:</translation>
    </message>
    <message>
        <source>Network mask:</source>
        <translation>Маска сети:</translation>
    </message>
    <message>
        <source>Default gateway address:</source>
        <translation>Адрес шлюза:</translation>
    </message>
    <message>
        <source>DNS server address:</source>
        <translation>Адрес DNS-сервера:</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Аутентификация</translation>
    </message>
    <message>
        <source>Admin login:</source>
        <translation>Логин администратора:</translation>
    </message>
    <message>
        <source>Admin password:</source>
        <translation>Пароль администратора:</translation>
    </message>
    <message>
        <source>User  login:</source>
        <translation>Логин  пользователя:</translation>
    </message>
    <message>
        <source>User password:</source>
        <translation>Пароль пользователя:</translation>
    </message>
    <message>
        <source>Protocols and Services</source>
        <translation>Протоколы и сервисы</translation>
    </message>
    <message>
        <source>Registration on the Dozidez server using Ethernet</source>
        <translation>Регистрация на сервере Dozidez через Ethernet</translation>
    </message>
    <message>
        <source>Support for SMTP (email notification) using Ethernet</source>
        <translation>Поддержка SMTP (оповещение почтой) через Ethernet</translation>
    </message>
    <message>
        <source>Registration on the Dozidez server using GPRS communication</source>
        <translation>Регистрация на сервере Dozidez через GPRS</translation>
    </message>
    <message>
        <source>Support for Telnet data translation - RS232</source>
        <translation>Поддержка трансляции данных Telnet - RS232</translation>
    </message>
    <message>
        <source>Support for SNMP queries and issuing traps</source>
        <translation>Поддержка запросов SNMP и выдачи трапов</translation>
    </message>
    <message>
        <source>Support SMS notifications</source>
        <translation>Поддержка SMS-оповещений</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Перезагрузить</translation>
    </message>
    <message>
        <source>CTS</source>
        <translation>CTS</translation>
    </message>
    <message>
        <source>Temperature sensors</source>
        <translation>Датчики температуры</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Lower threshold,°С</source>
        <translation>Нижний порог,°С</translation>
    </message>
    <message>
        <source>Current value,°С</source>
        <translation>Текущее значение,°С</translation>
    </message>
    <message>
        <source>Upper threshold,°С</source>
        <translation>Верхний порог,°С</translation>
    </message>
    <message>
        <source>Sensors number </source>
        <translation>Количество датчиков </translation>
    </message>
    <message>
        <source>Electricity meter</source>
        <translation>Счётчик электроэнергии</translation>
    </message>
    <message>
        <source>Electric meter number</source>
        <translation>Номер счётчика</translation>
    </message>
    <message>
        <source>Date &amp; time: </source>
        <translation>Дата и время: </translation>
    </message>
    <message>
        <source>Phase A</source>
        <translation>Фаза A</translation>
    </message>
    <message>
        <source>Energy P, kWh: </source>
        <translation>Энергия P, кВт·ч: </translation>
    </message>
    <message>
        <source>Energy Q, kVarh: </source>
        <translation>Энергия Q, кВАр·ч: </translation>
    </message>
    <message>
        <source>Power P, W</source>
        <translation>Мощность P, Вт</translation>
    </message>
    <message>
        <source>Power Q, Var</source>
        <translation>Мощность Q, ВАр</translation>
    </message>
    <message>
        <source>Voltage, V: </source>
        <translation>Напряжение, В: </translation>
    </message>
    <message>
        <source>Current, A: </source>
        <translation>Ток, А: </translation>
    </message>
    <message>
        <source>Frequency, Hz: </source>
        <translation>Частота, Гц: </translation>
    </message>
    <message>
        <source>Power factor:</source>
        <translation>Коэффициент мощности:</translation>
    </message>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>Selecting a report</source>
        <translation>Выбор отчёта</translation>
    </message>
    <message>
        <source>Current data </source>
        <translation>Текущие данные </translation>
    </message>
    <message>
        <source>At the beginning of the day </source>
        <translation>На начало суток </translation>
    </message>
    <message>
        <source>At the beginning of the month</source>
        <translation>На начало месяца</translation>
    </message>
    <message>
        <source>At the beginning of the year</source>
        <translation>На начало года</translation>
    </message>
    <message>
        <source>In a day</source>
        <translation>За сутки</translation>
    </message>
    <message>
        <source>Per month</source>
        <translation>За месяц</translation>
    </message>
    <message>
        <source>In a year</source>
        <translation>За год</translation>
    </message>
    <message>
        <source>For the period</source>
        <translation>За период</translation>
    </message>
    <message>
        <source>Date picker</source>
        <translation>Выбор даты</translation>
    </message>
    <message>
        <source>From</source>
        <translation>С</translation>
    </message>
    <message>
        <source>To</source>
        <translation>По</translation>
    </message>
    <message>
        <source>Get</source>
        <translation>Получить</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Результат</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>Connection to device lost!</source>
        <translation>Связь с устройством потеряна!</translation>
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
        <translation>Повреждение</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>Не определено</translation>
    </message>
    <message>
        <source> - %1: the controller did not answer %2, no reading</source>
        <translation> - %1: контроллер не ответил на %2, показаний нет</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Влажность</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Температура</translation>
    </message>
    <message>
        <source>Battery voltage</source>
        <translation>Напряжение батареи</translation>
    </message>
    <message>
        <source>No answer XEL </source>
        <translation>Нет ответа XEL </translation>
    </message>
    <message>
        <source>Waiting for configuration ...</source>
        <translation>Ожидание конфигурации ...</translation>
    </message>
    <message>
        <source>Procceding ...</source>
        <translation>Выполняется ...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Соединение...</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Обслуживание</translation>
    </message>
    <message>
        <source>Communication error!</source>
        <translation>Ошибка связи!</translation>
    </message>
    <message>
        <source>Service error!</source>
        <translation>Ошибка сервиса!</translation>
    </message>
    <message>
        <source>unknown!</source>
        <translation>неизвестно!</translation>
    </message>
    <message>
        <source>Error: %1 (%2)</source>
        <translation>Ошибка: %1 (%2)</translation>
    </message>
    <message>
        <source>In progress: rx %1, tx %2, drop %3</source>
        <translation>В работе: rx %1, tx %2, drop %3</translation>
    </message>
    <message>
        <source>In progress: OK - %1, Errors - %2</source>
        <translation>В работе: OK - %1, Ошибки - %2</translation>
    </message>
    <message>
        <source>In progress: OK - %1, Errors - %2, Losses - %3</source>
        <translation>В работе: OK - %1, Ошибки - %2, Потери - %3</translation>
    </message>
    <message>
        <source>device is ready</source>
        <translation>устройство готово</translation>
    </message>
    <message>
        <source>device is not ready</source>
        <translation>устройство не готово</translation>
    </message>
    <message>
        <source>not connected (%1.%2 V)</source>
        <translation>не подключено (%1,%2 В)</translation>
    </message>
    <message>
        <source>connected (%1.%2 V)</source>
        <translation>подключено (%1,%2 В)</translation>
    </message>
    <message>
        <source>connected (%1.%2 V), charging</source>
        <translation>подключено (%1,%2 В), заряжается</translation>
    </message>
    <message>
        <source>%1 day, %2</source>
        <translation>%1 дн., %2</translation>
    </message>
    <message>
        <source>Accidents - %1 Damages - %2</source>
        <translation>Тревоги - %1 Повреждения - %2</translation>
    </message>
    <message>
        <source>Low - %1  Normal - %2  High - %3</source>
        <translation>Низко - %1  Норма - %2  Высоко - %3</translation>
    </message>
    <message>
        <source>On - %1  Off - %2</source>
        <translation>Вкл. - %1  Выкл. - %2</translation>
    </message>
    <message>
        <source> CTS #%1(%2)</source>
        <translation> CTS #%1(%2)</translation>
    </message>
    <message>
        <source>There is no data</source>
        <translation>Нет данных</translation>
    </message>
    <message>
        <source>Commands not supported</source>
        <translation>Команды не поддерживаются</translation>
    </message>
    <message>
        <source>No response from the electric meter</source>
        <translation>Нет ответа от счётчика</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>invalid</source>
        <translation>некорректно</translation>
    </message>
    <message>
        <source> - Settings download failed (request %1 not answered), nothing stored</source>
        <translation> - Не удалось прочитать настройки (нет ответа на запрос %1), ничего не сохранено</translation>
    </message>
    <message>
        <source> - Settings read from the device</source>
        <translation> - Настройки прочитаны из устройства</translation>
    </message>
    <message>
        <source>the device did not report its model</source>
        <translation>устройство не сообщило свою модель</translation>
    </message>
    <message>
        <source>unknown device model &quot;%1&quot;</source>
        <translation>неизвестная модель устройства &quot;%1&quot;</translation>
    </message>
    <message>
        <source> - The device does not answer at its new address %1 since the address change (it was at %2)</source>
        <translation> - Устройство не отвечает по новому адресу %1 после смены адреса (прежний адрес %2)</translation>
    </message>
    <message>
        <source> - Device address not changed to %1, the node stays at %2: %3</source>
        <translation> - Адрес устройства не изменён на %1, узел остаётся по адресу %2: %3</translation>
    </message>
    <message>
        <source> - The device answers at %1, not at %2: the node takes the new address</source>
        <translation> - Устройство отвечает по адресу %1, а не %2: узел переходит на новый адрес</translation>
    </message>
    <message>
        <source>the device answered neither at %1 nor at %2</source>
        <translation>устройство не ответило ни по адресу %1, ни по адресу %2</translation>
    </message>
    <message>
        <source>no answer at %1, and at %2 %3</source>
        <translation>нет ответа по адресу %1, а по адресу %2 %3</translation>
    </message>
    <message>
        <source>the settings were not written</source>
        <translation>настройки не записаны</translation>
    </message>
    <message>
        <source> - Settings written to the device</source>
        <translation> - Настройки записаны в устройство</translation>
    </message>
    <message>
        <source> - The device refused %1 of %2 settings: %3</source>
        <translation> - Устройство отклонило %1 из %2 настроек: %3</translation>
    </message>
    <message>
        <source> - No answer from the device to %1 of %2 settings: %3</source>
        <translation> - Устройство не ответило на %1 из %2 настроек: %3</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>нет ответа</translation>
    </message>
    <message>
        <source>... and %1 more (the form&apos;s log names them all)</source>
        <translation>... и ещё %1 (журнал формы называет их все)</translation>
    </message>
    <message>
        <source>%1: the device did not take %2 of %3 settings:</source>
        <translation>%1: устройство не приняло %2 из %3 настроек:</translation>
    </message>
    <message>
        <source>Not written to this device: its link does not report this setting</source>
        <translation>Не записывается в это устройство: его TCP-соединение не передаёт эту настройку</translation>
    </message>
    <message>
        <source>Not written to this device until it has sent its status over the link</source>
        <translation>Не записывается в это устройство, пока оно не пришлёт своё состояние через TCP-соединение</translation>
    </message>
    <message>
        <source>the 220 V inputs&apos; control</source>
        <translation>управление входами 220 В</translation>
    </message>
    <message>
        <source>the loops&apos; sound</source>
        <translation>звук шлейфов</translation>
    </message>
    <message>
        <source>loop types, thresholds, auxiliary power output and loop power off time (no status from the device yet)</source>
        <translation>типы шлейфов, пороги, вспомогательный выход питания и время отключения питания шлейфов (устройство ещё не прислало своё состояние)</translation>
    </message>
    <message>
        <source> - Not written to the device, never read from it over the link: %1</source>
        <translation> - Не записано в устройство, так как никогда не прочитано из него через TCP-соединение: %1</translation>
    </message>
    <message>
        <source> - Settings not written to the device: it has no address and is not connected over its link</source>
        <translation> - Настройки не записаны в устройство: у него нет адреса и оно не подключено через TCP-соединение</translation>
    </message>
    <message>
        <source> - The device confirmed the settings saved over the link</source>
        <translation> - Устройство подтвердило настройки, сохранённые через TCP-соединение</translation>
    </message>
    <message>
        <source> - Settings save over the link cut short: the link went before the device confirmed it</source>
        <translation> - Сохранение настроек через TCP-соединение прервано: соединение разорвалось до того, как устройство его подтвердило</translation>
    </message>
    <message>
        <source> - Not sent to the device: %1</source>
        <translation> - Не отправлено в устройство: %1</translation>
    </message>
    <message>
        <source> - Sent, but not confirmed by the device: %1</source>
        <translation> - Отправлено, но устройство не подтвердило: %1</translation>
    </message>
    <message>
        <source>%1: the settings save over the link was cut short, the link went before the device confirmed it.</source>
        <translation>%1: сохранение настроек через TCP-соединение прервано, соединение разорвалось до того, как устройство его подтвердило.</translation>
    </message>
    <message>
        <source>Not sent:</source>
        <translation>Не отправлено:</translation>
    </message>
    <message>
        <source>Sent, but not confirmed by the device:</source>
        <translation>Отправлено, но устройство не подтвердило:</translation>
    </message>
    <message>
        <source>Nothing is sent by itself when the device calls in: the form then shows the device&apos;s own settings; save again then.</source>
        <translation>Когда устройство снова подключится, ничего не отправляется само: форма покажет собственные настройки устройства; тогда сохраните настройки ещё раз.</translation>
    </message>
    <message>
        <source>%1: the settings are stored in the station, nothing was sent to the device: it has no address and is not connected over its link.</source>
        <translation>%1: настройки сохранены на станции, в устройство ничего не отправлено: у него нет адреса и оно не подключено через TCP-соединение.</translation>
    </message>
    <message>
        <source>XEL Dozidez</source>
        <translation>XEL Dozidez</translation>
    </message>
    <message>
        <source>The field can not be empty!</source>
        <translation>Поле не может быть пустым!</translation>
    </message>
</context>
<context>
    <name>XelUpload</name>
    <message>
        <source>%1: a character the device cannot store</source>
        <translation>%1: символ, который устройство не может сохранить</translation>
    </message>
    <message>
        <source>%1: %2 bytes, the device keeps %3</source>
        <translation>%1: %2 байт, устройство хранит %3</translation>
    </message>
    <message>
        <source>%1: stored index %2 is not a choice</source>
        <translation>%1: сохранённый индекс %2 не является допустимым вариантом</translation>
    </message>
    <message>
        <source>the command to apply the settings</source>
        <translation>команда применить настройки</translation>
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
        <translation>Название</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP-адрес</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Описание</translation>
    </message>
    <message>
        <source>XEL Dozidez</source>
        <translation>XEL Dozidez</translation>
    </message>
    <message>
        <source>Enter the correct IP address</source>
        <translation>Введите правильный IP-адрес</translation>
    </message>
    <message>
        <source>The field can not be empty!</source>
        <translation>Поле не может быть пустым!</translation>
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
        <translation>Поле не может быть пустым!</translation>
    </message>
</context>
<context>
    <name>devTab</name>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Устройство:</translation>
    </message>
    <message>
        <source>Date from:</source>
        <translation>Дата с:</translation>
    </message>
    <message>
        <source> to:</source>
        <translation> по:</translation>
    </message>
    <message>
        <source>Event:</source>
        <translation>Событие:</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Найти</translation>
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
        <translation>Диалог</translation>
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
        <translation>Устройство</translation>
    </message>
    <message>
        <source>Confirm all notification events</source>
        <translation>Подтвердить все события уведомлений</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>WEB interface</source>
        <translation>WEB интерфейс</translation>
    </message>
    <message>
        <source>Device Parameters</source>
        <translation>Параметры устройства</translation>
    </message>
    <message>
        <source>Device type:</source>
        <translation>Тип устройства:</translation>
    </message>
    <message>
        <source>Digital VoIP gateway</source>
        <translation>Digital VoIP Gateway</translation>
    </message>
    <message>
        <source>IP address:</source>
        <translation>IP-адрес:</translation>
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
        <translation>Версия ПО:</translation>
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
        <translation>Неудачные звонки:</translation>
    </message>
    <message>
        <source>- </source>
        <translation>- </translation>
    </message>
    <message>
        <source>Success calls:</source>
        <translation>Успешные звонки:</translation>
    </message>
    <message>
        <source>Normal calls:</source>
        <translation>Обычные звонки:</translation>
    </message>
    <message>
        <source>--:--:--</source>
        <translation>--:--:--</translation>
    </message>
    <message>
        <source>Up Time:</source>
        <translation>Время работы:</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Объем памяти</translation>
    </message>
    <message>
        <source>Total Memory:</source>
        <translation>Всего памяти:</translation>
    </message>
    <message>
        <source>Used Memory:</source>
        <translation>Используемая память:</translation>
    </message>
    <message>
        <source>Total Memory on SD:</source>
        <translation>Всего памяти на SD:</translation>
    </message>
    <message>
        <source>Used Memory on SD:</source>
        <translation>Используемая память на SD:</translation>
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
        <translation>Входной воздух:</translation>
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
        <translation>Описание</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>E1 Interface</source>
        <translation>E1 интерфейс</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Легенда</translation>
    </message>
    <message>
        <source>Not Used</source>
        <translation>Не используется</translation>
    </message>
    <message>
        <source>Not Installed</source>
        <translation>Не установлен</translation>
    </message>
    <message>
        <source>E1 status:</source>
        <translation>Статус Е1:</translation>
    </message>
    <message>
        <source>D-channel status:</source>
        <translation>Статус D канала:</translation>
    </message>
    <message>
        <source>TDM Interface</source>
        <translation>TDM интерфейс</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Исходное</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Разговор</translation>
    </message>
    <message>
        <source>Block</source>
        <translation>Блокировка</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>Занят</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Синхронизация</translation>
    </message>
    <message>
        <source>Signal</source>
        <translation>Сигнальный</translation>
    </message>
    <message>
        <source>SIP Interface</source>
        <translation>SIP интерфейс</translation>
    </message>
    <message>
        <source>Active G.711</source>
        <translation>Разговор G.711</translation>
    </message>
    <message>
        <source>Active G.729</source>
        <translation>Разговор G.729</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Тест</translation>
    </message>
    <message>
        <source>Connection to device lost!</source>
        <translation>Связь с устройством потеряна!</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Выключен</translation>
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
        <translation>Включен</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Вкл.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
</context>
<context>
    <name>insertDatabaseThread</name>
    <message>
        <source>%1 events could not be stored</source>
        <translation>%1 событий не удалось сохранить</translation>
    </message>
    <message>
        <source>No new database file could be made beside it: %1</source>
        <translation>Рядом с ним не удалось создать новый файл базы данных: %1</translation>
    </message>
</context>
<context>
    <name>pageWizard1</name>
    <message>
        <source>Enter the parameters into the following form:</source>
        <translation>Введите параметры в следующую форму:</translation>
    </message>
    <message>
        <source>Select device</source>
        <translation>Выберите устройство</translation>
    </message>
    <message>
        <source>Connect to an existing device:</source>
        <translation>Подключиться к существующему устройству:</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP-адрес</translation>
    </message>
    <message>
        <source>XEL Dozidez</source>
        <translation>XEL Dozidez</translation>
    </message>
    <message>
        <source>The object &quot;%1&quot; was removed while this window was open, so the device cannot be added there. Cancel and add the device again.</source>
        <translation>Объект &quot;%1&quot; удалён, пока это окно было открыто, поэтому устройство нельзя туда добавить. Отмените и добавьте устройство снова.</translation>
    </message>
    <message>
        <source>Waiting for the XEL-08 at %1 to answer...</source>
        <translation>Ожидание ответа XEL-08 по адресу %1...</translation>
    </message>
    <message>
        <source>No XEL-08 answered at %1, so nothing has been added. Check the address, or add the device with its parameters set manually.</source>
        <translation>По адресу %1 не ответил ни один XEL-08, поэтому ничего не добавлено. Проверьте адрес или добавьте устройство, задав параметры вручную.</translation>
    </message>
</context>
<context>
    <name>EventStore</name>
    <message>
        <source>other programs came to &quot;%1&quot; each time it was checked (%2 times)</source>
        <translation>другие программы обращались к &quot;%1&quot; каждый раз, когда его проверяли (%2 раз)</translation>
    </message>
    <message>
        <source>Nothing has been changed. Close the programs that use the database, then start the station again.</source>
        <translation>Ничего не изменено. Закройте программы, которые пользуются базой данных, затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>the start was ended while it waited for %1 to close &quot;%2&quot;</source>
        <translation>запуск завершён, пока он ждал, пока %1 закроет &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Put a copy of the database in its place (the station&apos;s copies lie in the folders listed under &quot;Back up to:&quot; in its settings), or move &quot;%1&quot; out of the folder for repair, so that the station makes a new one; then start the station again.</source>
        <translation>Положите на его место копию базы данных (копии станции лежат в папках, перечисленных в &quot;Резервные копии в:&quot; в её настройках) или перенесите &quot;%1&quot; из папки для восстановления, чтобы станция создала новую; затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>Nothing has been changed. Mend what the reason names (room on the disk, the rights to the folder), then start the station again.</source>
        <translation>Ничего не изменено. Устраните то, что названо в причине (место на диске, права на папку), затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>Move &quot;%1&quot; out of the folder for repair, so that the station makes a new one, or put a copy of the database in its place; then start the station again.</source>
        <translation>Перенесите &quot;%1&quot; из папки для восстановления, чтобы станция создала новую, или положите на его место копию базы данных; затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>Nothing has been changed. Put a copy of the database in its place (the station&apos;s copies lie in the folders listed under &quot;Back up to:&quot; in its settings), or move &quot;%1&quot; out of the folder so that the station makes a new one; then start the station again.</source>
        <translation>Ничего не изменено. Положите на его место копию базы данных (копии станции лежат в папках, перечисленных в &quot;Резервные копии в:&quot; в её настройках) или перенесите &quot;%1&quot; из папки, чтобы станция создала новую; затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>the engine can open &quot;%1&quot; only for reading: %2</source>
        <translation>движок может открыть &quot;%1&quot; только для чтения: %2</translation>
    </message>
    <message>
        <source>Let the user who runs the station read and write &quot;%1&quot; and the files beside it (&quot;%2&quot;, &quot;%3&quot;): move away whatever of them is no plain file; then start the station again.</source>
        <translation>Разрешите пользователю, от имени которого работает станция, читать и записывать &quot;%1&quot; и файлы рядом с ним (&quot;%2&quot;, &quot;%3&quot;): перенесите то из них, что не является обычным файлом; затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not belong to &quot;%2&quot;: %3</source>
        <translation>&quot;%1&quot; не относится к &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is damaged: %2</source>
        <translation>&quot;%1&quot; повреждён: %2</translation>
    </message>
    <message>
        <source>the check of &quot;%1&quot; was stopped</source>
        <translation>проверка &quot;%1&quot; остановлена</translation>
    </message>
    <message>
        <source>It cannot be put aside: %1</source>
        <translation>Его нельзя отложить для восстановления: %1</translation>
    </message>
    <message>
        <source>The last run found &quot;%1&quot; damaged and was ended before it put it aside: it is kept for repair as &quot;%2&quot; in the same folder, and &quot;%1&quot; is a new file with the tree and the XEL-08 settings. The check found: %3</source>
        <translation>Предыдущий запуск обнаружил, что &quot;%1&quot; повреждён, и завершился, не успев его отложить: он сохранён для восстановления как &quot;%2&quot; в той же папке, а &quot;%1&quot; — новый файл с деревом и настройками XEL-08. Проверка обнаружила: %3</translation>
    </message>
    <message>
        <source>the disk that holds &quot;%1&quot; is full: %2</source>
        <translation>диск, на котором находится &quot;%1&quot;, заполнен: %2</translation>
    </message>
</context>
<context>
    <name>StartCheckBox</name>
    <message>
        <source>Nothing proves that the write-ahead log beside the file belongs to it: the file is read whole with it before anything is written into it.</source>
        <translation>Ничто не доказывает, что журнал упреждающей записи рядом с файлом принадлежит ему: прежде чем что-либо записать в файл, его целиком читают вместе с журналом.</translation>
    </message>
    <message>
        <source>The last run found the file damaged: it is checked whole before it is used, and put aside for repair if it is damaged.</source>
        <translation>Предыдущий запуск обнаружил, что файл повреждён: его целиком проверяют перед использованием и, если он повреждён, откладывают для восстановления.</translation>
    </message>
    <message>
        <source>XEL Dozidez is checking its database file before it starts.</source>
        <translation>XEL Dozidez проверяет свой файл базы данных перед запуском.</translation>
    </message>
</context>
<context>
    <name>LogBelonging</name>
    <message>
        <source>the write-ahead log was written on another database, or on another state of this database (its identity %1, the file&apos;s %2)</source>
        <translation>журнал предзаписи записан для другой базы данных или для другого состояния этой базы данных (его идентификатор %1, у файла — %2)</translation>
    </message>
    <message>
        <source>the write-ahead log is of another state of this database (its commits %1 to %2, the file&apos;s %3): a copy was put back over it</source>
        <translation>журнал предзаписи принадлежит другому состоянию этой базы данных (его фиксации с %1 по %2, у файла — %3): поверх неё восстановлена копия</translation>
    </message>
    <message>
        <source>its write-ahead log cannot be read: %1</source>
        <translation>его журнал предзаписи не читается: %1</translation>
    </message>
    <message>
        <source>a write-ahead log of %1 commits lies beside an empty file</source>
        <translation>журнал предзаписи с %1 фиксациями лежит рядом с пустым файлом</translation>
    </message>
    <message>
        <source>the write-ahead log is of pages of %1 bytes, the file of %2</source>
        <translation>журнал предзаписи имеет страницы по %1 байт, а файл — по %2</translation>
    </message>
    <message>
        <source>the file&apos;s tables %1 are gone once the log is read</source>
        <translation>таблицы файла %1 исчезают, как только прочитан журнал</translation>
    </message>
    <message>
        <source>the file&apos;s root object is gone once the log is read</source>
        <translation>корневой объект файла исчезает, как только прочитан журнал</translation>
    </message>
    <message>
        <source>the file is damaged once the log is read, and sound without it: %1</source>
        <translation>файл повреждён, как только прочитан журнал, и цел без него: %1</translation>
    </message>
</context>
<context>
    <name>StoreSchema</name>
    <message>
        <source>Put a copy of the database in its place (the station&apos;s copies lie in the folders listed under &quot;Back up to:&quot; in its settings), or move &quot;%1&quot; out of the folder so that the station makes a new one; then start the station again.</source>
        <translation>Положите на его место копию базы данных (копии станции лежат в папках, перечисленных в &quot;Резервные копии в:&quot; в её настройках) или перенесите &quot;%1&quot; из папки, чтобы станция создала новую; затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>Let the user who runs the station read and write &quot;%1&quot;; then start the station again.</source>
        <translation>Разрешите пользователю, от имени которого работает станция, читать и записывать &quot;%1&quot;; затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>Move &quot;%1&quot; out of the database&apos;s folder (the engine makes it anew); then start the station again.</source>
        <translation>Перенесите &quot;%1&quot; из папки базы данных (движок создаст его заново); затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a link: the engine does not follow it, and would open the database only for reading</source>
        <translation>&quot;%1&quot; является ссылкой: движок не переходит по ней и открыл бы базу данных только для чтения</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a file: the engine would open the database only for reading</source>
        <translation>&quot;%1&quot; не является файлом: движок открыл бы базу данных только для чтения</translation>
    </message>
    <message>
        <source>Let the user who runs the station write in the folder &quot;%1&quot;; then start the station again.</source>
        <translation>Разрешите пользователю, от имени которого работает станция, записывать в папку &quot;%1&quot;; затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>Move &quot;%1&quot; out of the folder: the station then makes a new database in its place; then start the station again.</source>
        <translation>Перенесите &quot;%1&quot; из папки: станция тогда создаст на его месте новую базу данных; затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>Open &quot;%1&quot; with the program that wrote it, or put a copy of the station&apos;s database in its place (the copies lie in the folders listed under &quot;Back up to:&quot; in the settings); then start the station again.</source>
        <translation>Откройте &quot;%1&quot; программой, которая его записала, или положите на его место копию базы данных станции (копии лежат в папках, перечисленных в &quot;Резервные копии в:&quot; в настройках); затем запустите станцию снова.</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; cannot be written: %2</source>
        <translation>в папку &quot;%1&quot; нельзя записывать: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a file</source>
        <translation>&quot;%1&quot; не является файлом</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written: %2</source>
        <translation>&quot;%1&quot; нельзя записать: %2</translation>
    </message>
    <message>
        <source>its mode lets nobody write it (%1)</source>
        <translation>его режим доступа никому не разрешает запись (%1)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too short to be a database (%2 bytes)</source>
        <translation>&quot;%1&quot; слишком короткий для базы данных (%2 байт)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a database</source>
        <translation>&quot;%1&quot; не является базой данных</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is of a newer file format (read version %2) and cannot be read</source>
        <translation>&quot;%1&quot; имеет более новый формат файла (версия чтения %2), и его нельзя прочитать</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is of a newer file format (write version %2) and can only be read</source>
        <translation>&quot;%1&quot; имеет более новый формат файла (версия записи %2), и его можно только читать</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a database (page size %2)</source>
        <translation>&quot;%1&quot; не является базой данных (размер страницы %2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is cut short (%2 bytes, pages of %3)</source>
        <translation>&quot;%1&quot; обрезан (%2 байт, страницы по %3)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is cut short (%2 of %3 bytes)</source>
        <translation>&quot;%1&quot; обрезан (%2 из %3 байт)</translation>
    </message>
</context>
<context>
    <name>DamagedFileSwitch</name>
    <message>
        <source>&quot;%1&quot; is there already</source>
        <translation>&quot;%1&quot; уже существует</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be renamed &quot;%2&quot;: %3</source>
        <translation>&quot;%1&quot; нельзя переименовать в &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>a switch begun before is not finished (&quot;%1&quot;)</source>
        <translation>начатая ранее замена не завершена (&quot;%1&quot;)</translation>
    </message>
    <message>
        <source>the tables of the tree and the XEL-08 settings cannot be taken from it: %1</source>
        <translation>таблицы дерева и настроек XEL-08 нельзя взять из него: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written: %2</source>
        <translation>&quot;%1&quot; нельзя записать: %2</translation>
    </message>
    <message>
        <source>its journal cannot be the write-ahead log</source>
        <translation>его журналом не может быть журнал упреждающей записи</translation>
    </message>
    <message>
        <source>&quot;%1&quot; keeps a write-ahead log</source>
        <translation>у &quot;%1&quot; остаётся журнал упреждающей записи</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not name a file moved aside</source>
        <translation>&quot;%1&quot; не называет отложенного файла</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be removed</source>
        <translation>&quot;%1&quot; нельзя удалить</translation>
    </message>
    <message>
        <source>The switch to a new database file that the last run began is finished: &quot;%1&quot; is kept for repair as &quot;%2&quot; in the same folder, and &quot;%1&quot; is the new file.</source>
        <translation>Замена файла базы данных новым, начатая при прошлом запуске, завершена: &quot;%1&quot; сохранён для восстановления как &quot;%2&quot; в той же папке, а &quot;%1&quot; — новый файл.</translation>
    </message>
</context>
<context>
    <name>StoreCopy</name>
    <message>
        <source>the copy was removed while it was made</source>
        <translation>копия была удалена во время её создания</translation>
    </message>
    <message>
        <source>the copy was stopped</source>
        <translation>создание копии остановлено</translation>
    </message>
    <message>
        <source>the database file was found damaged, or changed by another program, while the copy was made</source>
        <translation>во время создания копии файл базы данных оказался повреждён или его изменила другая программа</translation>
    </message>
    <message>
        <source>the name of the copy &quot;%1&quot; could not be written to the disk (%2)</source>
        <translation>имя копии &quot;%1&quot; не удалось записать на диск (%2)</translation>
    </message>
    <message>
        <source>the copy before it, &quot;%1&quot;, is kept</source>
        <translation>предыдущая копия &quot;%1&quot; сохранена</translation>
    </message>
</context>
<context>
    <name>StoreEngine</name>
    <message>
        <source>the connection is not open</source>
        <translation>соединение не открыто</translation>
    </message>
    <message>
        <source>the engine opened the file read-only</source>
        <translation>движок открыл файл только для чтения</translation>
    </message>
    <message>
        <source>The database engine beneath the SQL module is not the station&apos;s own: %1</source>
        <translation>Движок базы данных под модулем SQL не является собственным движком станции: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; brings an engine of its own</source>
        <translation>&quot;%1&quot; содержит собственный движок</translation>
    </message>
    <message>
        <source>the SQL module&apos;s engine is %1, the station&apos;s %2</source>
        <translation>движок модуля SQL — %1, движок станции — %2</translation>
    </message>
    <message>
        <source>the SQL module&apos;s connections are served by another copy of the engine</source>
        <translation>соединения модуля SQL обслуживает другая копия движка</translation>
    </message>
</context>
</TS>
