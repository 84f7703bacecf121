<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Line</name>
    <message>
        <source>串口已断开，等待重新连接：</source>
        <translation>Port lost, waiting for it to return: </translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>串口已重新连接：</source>
        <translation>Port reconnected: </translation>
    </message>
</context>
<context>
    <name>Records</name>
    <message>
        <source>数据库连接字符串请写成“关键字=值”的形式，不支持 URI</source>
        <translation>Write the database connection string as keyword=value pairs; a URI is not supported</translation>
    </message>
    <message>
        <source>iap.ini 中不能写数据库密码：请写在 ~/.pgpass 或 PGPASSFILE 指定的文件中</source>
        <translation>iap.ini must not hold the database password: put it in ~/.pgpass or the file PGPASSFILE names</translation>
    </message>
    <message>
        <source>数据库连接字符串中“%1”的值不能含有分号</source>
        <translation>The value of “%1” in the database connection string cannot contain a semicolon</translation>
    </message>
    <message>
        <source>记录编号无效：%1</source>
        <translation>Invalid record id: %1</translation>
    </message>
    <message>
        <source>被更正的记录编号无效：%1</source>
        <translation>Invalid id of the corrected record: %1</translation>
    </message>
    <message>
        <source>记录不能更正它自己</source>
        <translation>A record cannot correct itself</translation>
    </message>
    <message>
        <source>准确度等级无效：%1</source>
        <translation>Invalid accuracy class: %1</translation>
    </message>
    <message>
        <source>结论无效：%1</source>
        <translation>Invalid verdict: %1</translation>
    </message>
    <message>
        <source>记录没有内容（JSON 为空）</source>
        <translation>The record is empty (no JSON)</translation>
    </message>
    <message>
        <source>记录的 SHA-256 与其 JSON 不符</source>
        <translation>The record&apos;s SHA-256 does not match its JSON</translation>
    </message>
    <message>
        <source>记录数据库的结构版本 %1 比本程序的 %2 新，请更新本程序</source>
        <translation>The records database has schema version %1, newer than this program&apos;s %2; update the program</translation>
    </message>
    <message>
        <source>记录未保存到数据库：%1</source>
        <translation>The record was not saved to the database: %1</translation>
    </message>
    <message>
        <source>无法读取数据库中的记录：%1</source>
        <translation>Cannot read the records in the database: %1</translation>
    </message>
    <message>
        <source>无法连接数据库服务器：%1</source>
        <translation>Cannot connect to the database server: %1</translation>
    </message>
    <message>
        <source>记录未保存：找不到用户的数据文件夹</source>
        <translation>The record was not saved: the user has no data folder</translation>
    </message>
    <message>
        <source>记录文件 %1 只读，记录未保存</source>
        <translation>The records file %1 is read-only; the record was not saved</translation>
    </message>
    <message>
        <source>磁盘已满，记录未保存（%1）</source>
        <translation>The disk is full; the record was not saved (%1)</translation>
    </message>
    <message>
        <source>记录未保存：%1（%2）</source>
        <translation>The record was not saved: %1 (%2)</translation>
    </message>
    <message>
        <source>无法写入记录文件 %1：%2</source>
        <translation>Cannot write the records file %1: %2</translation>
    </message>
    <message>
        <source>PostgreSQL 的 Qt 驱动未安装（libqt6sql6-psql）</source>
        <translation>Qt&apos;s PostgreSQL driver is not installed (libqt6sql6-psql)</translation>
    </message>
    <message>
        <source>SQLite 的 Qt 驱动未安装（libqt6sql6-sqlite）</source>
        <translation>Qt&apos;s SQLite driver is not installed (libqt6sql6-sqlite)</translation>
    </message>
    <message>
        <source>记录 %1 已经保存过，内容不同；保存过的记录不能改写</source>
        <translation>Record %1 was saved before with other content; a saved record cannot be changed</translation>
    </message>
    <message numerus="yes">
        <source>%n 条记录待上传</source>
        <translation>
            <numerusform>%n record waiting to upload</numerusform>
            <numerusform>%n records waiting to upload</numerusform>
        </translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <extracomment>how many records wait, and why</extracomment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>记录未保存：%1</source>
        <translation>Record not saved: %1</translation>
    </message>
    <message>
        <source>记录已被改动</source>
        <translation>The record has been changed</translation>
    </message>
    <message>
        <source>哈希校验通过</source>
        <translation>Hash check passed</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation>Incomplete</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>无法写入文件：%1</source>
        <translation>Cannot write the file: %1</translation>
    </message>
    <message>
        <source>序列号：%1
操作员：%2
工位：%3
开始：%4
结束：%5
SHA-256：%6
</source>
        <translation>Serial number: %1
Operator: %2
Station: %3
Started: %4
Ended: %5
SHA-256: %6
</translation>
    </message>
    <message>
        <source>记录内容无法读取：%1
</source>
        <translation>The record&apos;s content cannot be read: %1
</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>数据库连接字符串无法解析：%1</source>
        <translation>The database connection string cannot be read: %1</translation>
    </message>
    <message>
        <source>记录编号冲突：%1</source>
        <translation>Record id conflict: %1</translation>
    </message>
    <message>
        <source>是一个文件夹</source>
        <translation>is a folder</translation>
    </message>
    <message>
        <source>是一个管道（FIFO）</source>
        <translation>is a pipe (FIFO)</translation>
    </message>
    <message>
        <source>是一个设备文件</source>
        <translation>is a device file</translation>
    </message>
    <message>
        <source>是一个套接字</source>
        <translation>is a socket</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>is not a regular file</translation>
    </message>
    <message>
        <source>记录文件无法读取：%1 %2</source>
        <translation>The records file cannot be read: %1 %2</translation>
    </message>
    <message>
        <source>记录文件无法读取：%1（%2）</source>
        <translation>The records file cannot be read: %1 (%2)</translation>
    </message>
    <message>
        <source>libsodium 无法初始化</source>
        <translation>libsodium could not be initialised</translation>
    </message>
    <message>
        <source>工位密钥文件 %1 无法使用：%2</source>
        <translation>The station key file %1 cannot be used: %2</translation>
    </message>
    <message>
        <source>无法创建文件夹</source>
        <translation>the folder cannot be made</translation>
    </message>
    <message>
        <source>找不到用户的数据文件夹，无法保存工位密钥</source>
        <translation>No user data folder: the station key cannot be kept</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>不是工位密钥</source>
        <translation>it is not a station key</translation>
    </message>
    <message numerus="yes">
        <source>，其中 %n 条被服务器拒绝</source>
        <extracomment>of the waiting records, those the server did not take</extracomment>
        <translation>
            <numerusform>, %n of them refused by the server</numerusform>
            <numerusform>, %n of them refused by the server</numerusform>
        </translation>
    </message>
    <message>
        <source>：%1</source>
        <extracomment>the last refused record&apos;s reason</extracomment>
        <translation>: %1</translation>
    </message>
    <message>
        <source>记录的 JSON 不是规范形式</source>
        <translation>The record&apos;s JSON is not in its canonical form</translation>
    </message>
    <message>
        <source>记录的 JSON 不是有效的校准记录：%1</source>
        <translation>The record&apos;s JSON is not a valid calibration record: %1</translation>
    </message>
    <message>
        <source>记录的列与其摘要不符</source>
        <translation>The record&apos;s columns do not match their digest</translation>
    </message>
    <message>
        <source>记录的签名无效</source>
        <translation>The record&apos;s signature is not valid</translation>
    </message>
    <message>
        <source>记录的签名密钥未登记给该工位</source>
        <translation>The record&apos;s signing key is not registered for its station</translation>
    </message>
    <message>
        <source>记录的列“%1”与其 JSON 不符</source>
        <translation>The record&apos;s column “%1” does not match its JSON</translation>
    </message>
    <message>
        <source>已校验</source>
        <translation>Verified</translation>
    </message>
    <message>
        <source>已被改动</source>
        <translation>Altered</translation>
    </message>
    <message>
        <source>未签名</source>
        <translation>Unsigned</translation>
    </message>
    <message>
        <source>未校验</source>
        <translation>Not checked</translation>
    </message>
    <message numerus="yes">
        <source>（其中可读的 %n 条记录已上传）</source>
        <extracomment>the station file&apos;s problem, then how many of its records still reached the server</extracomment>
        <translation>
            <numerusform> (%n readable record reached the server)</numerusform>
            <numerusform> (%n readable records reached the server)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1：%2</source>
        <extracomment>a record set aside, named by its serial number, and why</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>更正 %1</source>
        <extracomment>a correction, naming the record it corrects by its id&apos;s start</extracomment>
        <translation>corrects %1</translation>
    </message>
    <message>
        <source>已更正（由 %1）</source>
        <extracomment>a record a later one corrects, naming that one</extracomment>
        <translation>corrected (by %1)</translation>
    </message>
    <message>
        <source>由记录 %1 更正</source>
        <translation>Corrected by record %1</translation>
    </message>
    <message>
        <source>更正记录 %1</source>
        <translation>Corrects record %1</translation>
    </message>
</context>
<context>
    <name>Reinit</name>
    <message>
        <source>Unable to read %1</source>
        <translation>Unable to read %1</translation>
    </message>
</context>
<context>
    <name>ScalesCli</name>
    <message>
        <source>the module answered &quot;ER&quot;</source>
        <translation>the module answered &quot;ER&quot;</translation>
    </message>
    <message>
        <source>no answer within %1 ms</source>
        <translation>no answer within %1 ms</translation>
    </message>
    <message>
        <source>the port was lost</source>
        <translation>the port was lost</translation>
    </message>
    <message>
        <source>%1 needs a number of seconds above 0, not &apos;%2&apos;</source>
        <translation>%1 needs a number of seconds above 0, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 takes no value</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>no command given</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>unknown command &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 needs its argument %2</source>
        <translation>%1 needs its argument %2</translation>
    </message>
    <message>
        <source>%1 takes no further argument: &apos;%2&apos;</source>
        <translation>%1 takes no further argument: &apos;%2&apos;</translation>
    </message>
    <message>
        <source>--csv and --json exclude each other</source>
        <translation>--csv and --json exclude each other</translation>
    </message>
    <message>
        <source>--csv applies to read, watch and ports</source>
        <translation>--csv applies to read, watch and ports</translation>
    </message>
    <message>
        <source>%1 is an option of read</source>
        <translation>%1 is an option of read</translation>
    </message>
    <message>
        <source>--seconds is an option of watch</source>
        <translation>--seconds is an option of watch</translation>
    </message>
    <message>
        <source>--password-file applies to cal-zero and cal-span</source>
        <translation>--password-file applies to cal-zero and cal-span</translation>
    </message>
    <message>
        <source>--count needs a whole number above 0, not &apos;%1&apos;</source>
        <translation>--count needs a whole number above 0, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--port needs a port name</source>
        <translation>--port needs a port name</translation>
    </message>
    <message>
        <source>no port: give --port PORT, or open one in the console first (%1)</source>
        <translation>no port: give --port PORT, or open one in the console first (%1)</translation>
    </message>
    <message>
        <source>%1 is not one of the console&apos;s baud rates (1200, 4800, 9600, 19200, 38400, 57600, 115200)</source>
        <translation>%1 is not one of the console&apos;s baud rates (1200, 4800, 9600, 19200, 38400, 57600, 115200)</translation>
    </message>
    <message>
        <source>no calibration password given</source>
        <translation>no calibration password given</translation>
    </message>
    <message>
        <source>apply stopped at %1=%2: %3</source>
        <translation>apply stopped at %1=%2: %3</translation>
    </message>
    <message>
        <source>Try &apos;scales-cli --help&apos;.</source>
        <translation>Try &apos;scales-cli --help&apos;.</translation>
    </message>
    <message>
        <source>no terminal to ask for the calibration password on: give --password-file FILE</source>
        <translation>no terminal to ask for the calibration password on: give --password-file FILE</translation>
    </message>
    <message>
        <source>cannot read the password file %1: %2</source>
        <translation>cannot read the password file %1: %2</translation>
    </message>
    <message>
        <source>the password file %1 is not a regular file</source>
        <translation>the password file %1 is not a regular file</translation>
    </message>
    <message>
        <source>the password file %1 may be read by others (mode %2): it must have mode 0600</source>
        <translation>the password file %1 may be read by others (mode %2): it must have mode 0600</translation>
    </message>
    <message>
        <source>count: %1</source>
        <translation>count: %1</translation>
    </message>
    <message>
        <source>mean: %1</source>
        <translation>mean: %1</translation>
    </message>
    <message>
        <source>std dev: %1</source>
        <translation>std dev: %1</translation>
    </message>
    <message>
        <source>min: %1</source>
        <translation>min: %1</translation>
    </message>
    <message>
        <source>max: %1</source>
        <translation>max: %1</translation>
    </message>
    <message>
        <source>peak-to-peak: %1</source>
        <translation>peak-to-peak: %1</translation>
    </message>
    <message>
        <source>%1 of %2 readings within %3 s</source>
        <translation>%1 of %2 readings within %3 s</translation>
    </message>
    <message>
        <source>cannot open the port %1: %2</source>
        <translation>cannot open the port %1: %2</translation>
    </message>
    <message>
        <source>--force applies to cal-zero and cal-span</source>
        <translation>--force applies to cal-zero and cal-span</translation>
    </message>
    <message>
        <source>no home folder: give the profile as a path</source>
        <translation>no home folder: give the profile as a path</translation>
    </message>
    <message>
        <source>%1: %2; nothing sent (--force calibrates anyway)</source>
        <translation>%1: %2; nothing sent (--force calibrates anyway)</translation>
    </message>
    <message>
        <source>the password file %1 is a FIFO, not a regular file</source>
        <translation>the password file %1 is a FIFO, not a regular file</translation>
    </message>
    <message>
        <source>the password file %1 is a device, not a regular file</source>
        <translation>the password file %1 is a device, not a regular file</translation>
    </message>
    <message>
        <source>the password file %1 is a folder, not a regular file</source>
        <translation>the password file %1 is a folder, not a regular file</translation>
    </message>
    <message>
        <source>the password file %1 is larger than %2 bytes</source>
        <translation>the password file %1 is larger than %2 bytes</translation>
    </message>
    <message>
        <source>%1 of %2 readings within %3 s, the time a module sending %4 readings a second takes and %5 s more; give --timeout S for a slower one</source>
        <translation>%1 of %2 readings within %3 s, the time a module sending %4 readings a second takes and %5 s more; give --timeout S for a slower one</translation>
    </message>
    <message>
        <source>用法：scales-cli [--port 串口] [--baud 波特率] [--json|--csv] [-v] 命令 [参数]

在串口上向称重模块发送一条命令，或读取其重量。
</source>
        <translation>Usage: scales-cli [--port PORT] [--baud RATE] [--json|--csv] [-v] COMMAND [ARGUMENT]

Sends the weighing module one command, or reads its weight, on a serial line.
</translation>
    </message>
    <message>
        <source>命令（每条发送一帧，最多等待 5000 ms 的 &quot;OK&quot;）：
  zero              置零
  tare              去皮
  reset             复位模块
  division N        分度值（克），1 到 65535
  capacity N        最大秤量（克），大于 0
  preset 0|1        常用分度值/最大秤量：0 为 6/15kg 2/5g，1 为 15/30kg 5/10g
  filter 0-9        滤波等级
  protocol 0-16     通信协议（16：按命令读取）
  cal-zero          零点校准（需标定密码）
  cal-span GRAMS    用砝码进行满重校准（需标定密码）
</source>
        <translation>Commands (each sends one frame and waits up to 5000 ms for &quot;OK&quot;):
  zero              set zero
  tare              tare
  reset             reset the module
  division N        division value in grams, 1 to 65535
  capacity N        maximum capacity in grams, above 0
  preset 0|1        common division/capacity: 0 is 6/15kg 2/5g, 1 is 15/30kg 5/10g
  filter 0-9        filter level
  protocol 0-16     output protocol (16: read on command)
  cal-zero          zero-point calibration (calibration password)
  cal-span GRAMS    full-span calibration with a test weight (calibration password)
</translation>
    </message>
    <message>
        <source>选项：
  --port PORT       路径、设备名（ttyUSB0）或 COM 名称（COM33）；
                    默认：控制台保存在 iap.ini 中的串口
  --baud RATE       1200、4800、9600、19200、38400、57600 或 115200；
                    默认：控制台的波特率，否则 9600
  --json            每行一个 JSON 对象
  --csv             以重量趋势的 CSV 行输出读数
  --password-file FILE
                    从 FILE（权限 0600）而不是终端读取标定密码
  --force           即使秤台不稳定、超载或载荷不对，
                    也执行 cal-zero 和 cal-span
  -v, --verbose     在标准错误上以十六进制显示每一帧和每一段收到的数据
  -h, --help        显示本帮助
  --version         显示版本
</source>
        <translation>Options:
  --port PORT       a path, a device name (ttyUSB0) or a COM name (COM33);
                    default: the port saved by the console in iap.ini
  --baud RATE       1200, 4800, 9600, 19200, 38400, 57600 or 115200;
                    default: the console&apos;s, else 9600
  --json            one JSON object per line
  --csv             readings as the weight trend&apos;s CSV lines
  --password-file FILE
                    the calibration password from FILE (mode 0600), not the terminal
  --force           cal-zero and cal-span even on an unstable, overloaded or
                    wrongly loaded platform
  -v, --verbose     every frame and every received chunk on standard error, in hex
  -h, --help        this text
  --version         the version
</translation>
    </message>
    <message>
        <source>其他命令：
  read [--count N] [--timeout S]
                    在 S 秒内输出 N 个读数（默认 1 个；默认时限为 5 秒加每个
                    读数 0.1 秒，按模块每秒 10 个读数计）
  watch [--seconds S]
                    输出读数，直到 S 秒过去或收到 SIGINT（Ctrl+C），然后输出
                    个数、平均值、标准差、最小值、最大值、峰峰值
  apply PROFILE     按顺序发送校准配置中的设置
  ports             列出串口及其 COM 名称和 USB 标识
  station-key       输出本工位的签名公钥（64 位十六进制），供管理员登记；
                    没有密钥时先生成
</source>
        <translation>Other commands:
  read [--count N] [--timeout S]
                    print N readings (default 1) within S seconds (default:
                    5 and 0.1 a reading, for a module sending 10 a second)
  watch [--seconds S]
                    print readings until S seconds pass or SIGINT (Ctrl+C), then
                    their count, mean, standard deviation, min, max, peak-to-peak
  apply PROFILE     send a calibration profile&apos;s settings in order
  ports             list the serial ports with COM names and USB identities
  station-key       print the station&apos;s public signing key (64 hex digits) for
                    the administrator to register; made first when there is none
</translation>
    </message>
    <message>
        <source>退出状态：
  0  完成
  1  用法错误：选项、命令或数值有误；什么也没有发送
  2  模块应答 &quot;ER&quot;
  3  5000 ms 内无应答（read：未按时收到全部读数）
  4  无法打开串口
  5  串口已断开
  6  标定密码错误，或未输入
  7  秤台不适合校准；什么也没有发送
  8  无法读取或生成工位密钥
</source>
        <translation>Exit status:
  0  done
  1  usage: a bad option, command or value; nothing was sent
  2  the module answered &quot;ER&quot;
  3  no answer within 5000 ms (read: not all readings in time)
  4  the port could not be opened
  5  the port was lost
  6  wrong calibration password, or none typed
  7  the platform does not suit the calibration; nothing was sent
  8  the station&apos;s key could not be read or made
</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>Unable to write to %1</translation>
    </message>
    <message>
        <source>Unable to read %1</source>
        <translation>Unable to read %1</translation>
    </message>
</context>
<context>
    <name>TCalibrationGuards</name>
    <message>
        <source>读数 %1 g，离零点超过最大秤量的 20 %（%2 g）：秤台上可能还有东西。仍然零点校准？</source>
        <translation>The reading is %1 g, further from zero than 20 % of the capacity (%2 g): something may still be on the platform. Calibrate zero all the same?</translation>
    </message>
    <message>
        <source>应为 %1 g，读数 %2 g：请检查砝码</source>
        <translation>Expected %1 g, reading %2 g: please check the weights</translation>
    </message>
</context>
<context>
    <name>TCalibrationProcedure</name>
    <message>
        <source>滤波等级 %1 不在 %2 到 %3 之间</source>
        <translation>Filter level %1 is not from %2 to %3</translation>
    </message>
    <message>
        <source>通信协议 %1 不在 %2 到 %3 之间</source>
        <translation>Protocol %1 is not from %2 to %3</translation>
    </message>
    <message>
        <source>砝码重量 %1 g 应在 1 到 %2 g（最大秤量）之间</source>
        <translation>The test weight of %1 g must be from 1 to %2 g (the capacity)</translation>
    </message>
    <message>
        <source>检定计划中没有砝码</source>
        <translation>The test plan has no loads</translation>
    </message>
    <message>
        <source>稳定时间 %1 ms 应在 100 到 60000 ms 之间</source>
        <translation>The settling time of %1 ms must be from 100 to 60000 ms</translation>
    </message>
    <message>
        <source>控制台版本</source>
        <translation>The console version</translation>
    </message>
    <message>
        <source>USB 厂商号与产品号应在 0 到 65535 之间</source>
        <translation>USB vendor and product ids must be from 0 to 65535</translation>
    </message>
    <message>
        <source>被更正的记录编号“%1”不是 UUID</source>
        <translation>The id of the corrected record “%1” is not a UUID</translation>
    </message>
    <message>
        <source>校准已经开始</source>
        <translation>The calibration has already started</translation>
    </message>
    <message>
        <source>“%1”：模块回答 ER</source>
        <translation>“%1”: the module answered ER</translation>
    </message>
    <message>
        <source>“%1”：5000 ms 内模块没有应答</source>
        <translation>“%1”: no answer from the module within 5000 ms</translation>
    </message>
    <message>
        <source>“%1”：没有发送</source>
        <translation>“%1”: not sent</translation>
    </message>
    <message>
        <source>请清空秤台</source>
        <translation>Please empty the platform</translation>
    </message>
    <message>
        <source>请放上 %1 g 砝码</source>
        <translation>Please put a %1 g weight on</translation>
    </message>
    <message>
        <source>尚未开始</source>
        <translation>Not started</translation>
    </message>
    <message>
        <source>正在设置“%1”</source>
        <translation>Setting “%1”</translation>
    </message>
    <message>
        <source>正在零点校准</source>
        <translation>Calibrating the zero</translation>
    </message>
    <message>
        <source>正在满重校准</source>
        <translation>Calibrating the span</translation>
    </message>
    <message>
        <source>请把 %1 g 砝码放在第 %2 角</source>
        <translation>Please put the %1 g weight at corner %2</translation>
    </message>
    <message>
        <source>请放上 %1 g 砝码（重复性，第 %2 次）</source>
        <translation>Please put a %1 g weight on (repeatability, time %2)</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation>Incomplete</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>串口已断开，等它恢复后再记录</source>
        <translation>The port is lost; record once it is back</translation>
    </message>
    <message>
        <source>现在不需要记录读数</source>
        <translation>No reading is wanted now</translation>
    </message>
    <message>
        <source>读数尚未稳定</source>
        <translation>The reading is not stable yet</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>The port</translation>
    </message>
    <message>
        <source>USB 序列号</source>
        <translation>The USB serial number</translation>
    </message>
    <message>
        <source>满重读数允许偏差 %1 % 应在 1 到 %2 % 之间</source>
        <translation>The span reading&apos;s allowed deviation of %1 % must be from 1 to %2 %</translation>
    </message>
    <message>
        <source>请取下砝码，清空秤台</source>
        <translation>Take the weights off and empty the platform</translation>
    </message>
    <message>
        <source>各检定点已记录：可以重测任一行，或确认结论</source>
        <translation>Every point is recorded: take any row again, or confirm the verdict</translation>
    </message>
    <message>
        <source>请取下砝码，再放上</source>
        <translation>Take the weight off, then put it on again</translation>
    </message>
    <message>
        <source>读数 %1 g：请取下砝码，清空秤台</source>
        <translation>The reading is %1 g: take the weights off and empty the platform</translation>
    </message>
    <message>
        <source>现在没有需要确认的读数</source>
        <translation>There is no reading to confirm now</translation>
    </message>
    <message>
        <source>超载：读数 %1 g，超过最大秤量加 9 个分度值（%2 g）</source>
        <translation>Overload: the reading is %1 g, above the capacity plus 9 divisions (%2 g)</translation>
    </message>
    <message>
        <source>零点检查：读数 %1 g，应在 0 ± %2 g 以内。请清空秤台，按 重试 再检查</source>
        <translation>Zero check: the reading is %1 g, it must be within 0 ± %2 g. Empty the platform and press Retry to check again</translation>
    </message>
    <message>
        <source>满重检查：读数 %1 g，应在 %2 ± %3 g 以内。请检查砝码，按 重试 再检查</source>
        <translation>Span check: the reading is %1 g, it must be within %2 ± %3 g. Check the weights and press Retry to check again</translation>
    </message>
    <message>
        <source>清空秤台后读数 %1 g，应在 0 ± %2 g 以内：零点校准时秤台上可能有东西。请清空秤台，按 重试 重新零点校准和满重校准</source>
        <translation>With the platform emptied the reading is %1 g, it must be within 0 ± %2 g: something may have been on the platform at zero calibration. Empty the platform and press Retry to calibrate zero and span again</translation>
    </message>
    <message>
        <source>只能在结论之前重测</source>
        <translation>A row can be taken again only before the verdict</translation>
    </message>
    <message>
        <source>第 %1 行还没有记录，不能重测</source>
        <translation>Row %1 has not been recorded yet, so it cannot be taken again</translation>
    </message>
    <message>
        <source>还有检定点没有记录</source>
        <translation>Some points are not recorded yet</translation>
    </message>
    <message>
        <source>化整前误差：在 %1 g 处逐块加上 0.1 e 小砝码</source>
        <translation>Error before rounding: add 0.1 e pieces one at a time at %1 g</translation>
    </message>
    <message>
        <source>现在不需要零点的化整前误差</source>
        <translation>No error before rounding at zero is due now</translation>
    </message>
    <message>
        <source>现在不需要第 %1 行的化整前误差</source>
        <translation>No error before rounding of row %1 is due now</translation>
    </message>
    <message>
        <source>请先测完化整前误差</source>
        <translation>Finish the error before rounding first</translation>
    </message>
    <message>
        <source>结束时温度在检定结束后填写</source>
        <translation>The temperature at the end is entered once the verification has ended</translation>
    </message>
    <message>
        <source>请把 %1 g 砝码放在秤台中心</source>
        <translation>Please put the %1 g weight at the centre of the platform</translation>
    </message>
</context>
<context>
    <name>TCalibrationProfile</name>
    <message>
        <source>配置“%1”不是 INI 文本</source>
        <translation>Profile “%1” is not INI text</translation>
    </message>
    <message>
        <source>配置“%1”缺少 %2</source>
        <translation>Profile “%1” lacks %2</translation>
    </message>
    <message>
        <source>配置“%1”：%2=%3 不是 %4 到 %5 之间的整数</source>
        <translation>Profile “%1”: %2=%3 is not a whole number from %4 to %5</translation>
    </message>
    <message>
        <source>配置“%1”：%2</source>
        <translation>Profile “%1”: %2</translation>
    </message>
    <message>
        <source>配置名称</source>
        <translation>The profile name</translation>
    </message>
    <message>
        <source>配置名称不能含有“/”</source>
        <translation>The profile name cannot contain “/”</translation>
    </message>
    <message>
        <source>配置名称不能以“.”开头</source>
        <translation>The profile name cannot start with “.”</translation>
    </message>
    <message>
        <source>配置“%1”：DIVISION 与 PRESET 只能有一个</source>
        <translation>Profile “%1”: DIVISION and PRESET cannot both be given</translation>
    </message>
    <message>
        <source>配置“%1”缺少 DIVISION 或 PRESET</source>
        <translation>Profile “%1” lacks DIVISION or PRESET</translation>
    </message>
    <message>
        <source>配置“%1”：CAPACITY=%2 不是 PRESET=%3 的最大秤量 %4</source>
        <translation>Profile “%1”: CAPACITY=%2 is not the capacity %4 of PRESET=%3</translation>
    </message>
    <message>
        <source>配置“%1”：CLASS=%2 应为 III 或 IIII</source>
        <translation>Profile “%1”: CLASS=%2 must be III or IIII</translation>
    </message>
    <message>
        <source>配置“%1”：LOADS 中的“%2”不是 0 到 %3 g 之间的整克数</source>
        <translation>Profile “%1”: “%2” in LOADS is not a whole number of grams from 0 to %3 g</translation>
    </message>
    <message>
        <source>无法写入配置文件 %1</source>
        <translation>Unable to write the profile %1</translation>
    </message>
    <message>
        <source>没有名为“%1”的配置</source>
        <translation>There is no profile named “%1”</translation>
    </message>
    <message>
        <source>%1 不是配置文件</source>
        <translation>%1 is not a profile file</translation>
    </message>
    <message>
        <source>无法读取配置文件 %1</source>
        <translation>Unable to read the profile %1</translation>
    </message>
    <message>
        <source>无法删除配置文件 %1</source>
        <translation>Unable to delete the profile %1</translation>
    </message>
    <message>
        <source>配置“%1”没有设置 DIVISION、PRESET、CAPACITY、FILTER、PROTOCOL 中的任何一项</source>
        <translation>Profile “%1” sets none of DIVISION, PRESET, CAPACITY, FILTER, PROTOCOL</translation>
    </message>
    <message>
        <source>没有配置文件 %1</source>
        <translation>There is no profile file %1</translation>
    </message>
    <message>
        <source>%1 是文件夹，不是配置文件</source>
        <translation>%1 is a folder, not a profile file</translation>
    </message>
    <message>
        <source>%1 是 FIFO，不是配置文件</source>
        <translation>%1 is a FIFO, not a profile file</translation>
    </message>
    <message>
        <source>%1 是设备，不是配置文件</source>
        <translation>%1 is a device, not a profile file</translation>
    </message>
    <message>
        <source>%1 大于 %2 KiB，不是配置文件</source>
        <translation>%1 is larger than %2 KiB, not a profile file</translation>
    </message>
    <message>
        <source>制造商</source>
        <translation>Maker</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>%1不能含有“;”，也不能以空格开头或结尾</source>
        <translation>%1 must not contain &quot;;&quot; nor begin or end with a blank</translation>
    </message>
</context>
<context>
    <name>TCalibrationRecord</name>
    <message>
        <source>记录编号“%1”不是 UUID</source>
        <translation>The record id “%1” is not a UUID</translation>
    </message>
    <message>
        <source>被更正的记录编号“%1”不是另一个记录的 UUID</source>
        <translation>The id of the corrected record “%1” is not the UUID of another record</translation>
    </message>
    <message>
        <source>控制台版本</source>
        <translation>The console version</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>The port</translation>
    </message>
    <message>
        <source>USB 厂商号与产品号应在 0 到 65535 之间</source>
        <translation>USB vendor and product ids must be from 0 to 65535</translation>
    </message>
    <message>
        <source>USB 序列号</source>
        <translation>The USB serial number</translation>
    </message>
    <message>
        <source>回零：误差 %1 g，允许 ±%2 g</source>
        <translation>Return to zero: error %1 g, ±%2 g allowed</translation>
    </message>
    <message>
        <source>第 %1 角 %2 g：误差 %3 g，允许 ±%4 g</source>
        <translation>Corner %1, %2 g: error %3 g, ±%4 g allowed</translation>
    </message>
    <message>
        <source>%1 g：误差 %2 g，允许 ±%3 g</source>
        <translation>%1 g: error %2 g, ±%3 g allowed</translation>
    </message>
    <message>
        <source>重复性 %1 g：极差 %2 g，允许 %3 g</source>
        <translation>Repeatability at %1 g: spread %2 g, %3 g allowed</translation>
    </message>
    <message>
        <source>记录不是一个 JSON 对象</source>
        <translation>The record is not a JSON object</translation>
    </message>
    <message>
        <source>记录缺少字段“%1”</source>
        <translation>The record lacks the field “%1”</translation>
    </message>
    <message>
        <source>记录含有未知字段“%1”</source>
        <translation>The record has an unknown field “%1”</translation>
    </message>
    <message>
        <source>记录字段“%1”的值不对</source>
        <translation>The record field “%1” has a wrong value</translation>
    </message>
    <message>
        <source>记录不是有效的 JSON：%1</source>
        <translation>The record is not valid JSON: %1</translation>
    </message>
    <message>
        <source>记录格式版本 %1 不受支持</source>
        <translation>Record format version %1 is not supported</translation>
    </message>
    <message>
        <source>%1不是有效的 UTF-8 文本</source>
        <translation>%1 is not valid UTF-8 text</translation>
    </message>
    <message>
        <source>%1不能为空</source>
        <translation>%1 cannot be empty</translation>
    </message>
    <message>
        <source>%1最多 %2 个字符，现有 %3 个</source>
        <translation>%1 has at most %2 characters, not %3</translation>
    </message>
    <message>
        <source>%1在第 %2 个字符处含有控制字符</source>
        <translation>%1 has a control character at character %2</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>The serial number</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>The operator</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>The station</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>The note</translation>
    </message>
    <message>
        <source>第 %1 角 %2 g：超载（读数 %3 g）</source>
        <translation>Corner %1, %2 g: overload (reading %3 g)</translation>
    </message>
    <message>
        <source>%1 g：超载（读数 %2 g）</source>
        <translation>%1 g: overload (reading %2 g)</translation>
    </message>
    <message>
        <source>记录中的整数超出 ±(2^53 - 1)，JSON 工具无法准确读取</source>
        <translation>The record holds an integer beyond ±(2^53 - 1), which JSON tools cannot read exactly</translation>
    </message>
    <message>
        <source>%1在第 %2 个字符处含有字节顺序标记（U+FEFF）</source>
        <translation>%1 has a byte-order mark (U+FEFF) at character %2</translation>
    </message>
    <message>
        <source>%1在第 %2 个字符处含有非字符（%3）</source>
        <translation>%1 has a noncharacter (%3) at character %2</translation>
    </message>
    <message>
        <source>制造商</source>
        <translation>Maker</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>检定证书编号</source>
        <translation>Certificate</translation>
    </message>
    <message>
        <source>砝码组的有效期“%1”不是日期</source>
        <translation>The weight set&apos;s due date &quot;%1&quot; is not a date</translation>
    </message>
    <message>
        <source>温度应在 -100 到 100 °C 之间</source>
        <translation>A temperature must be between -100 and 100 °C</translation>
    </message>
    <message>
        <source>第 %1 角 %2 g：修正误差 Ec %3 g，允许 ±%4 g</source>
        <translation>Corner %1, %2 g: corrected error Ec %3 g, ±%4 g allowed</translation>
    </message>
    <message>
        <source>%1 g：修正误差 Ec %2 g，允许 ±%3 g</source>
        <translation>%1 g: corrected error Ec %2 g, ±%3 g allowed</translation>
    </message>
    <message>
        <source>中心 %1 g：超载（读数 %2 g）</source>
        <translation>Centre, %1 g: overload (reading %2 g)</translation>
    </message>
    <message>
        <source>中心 %1 g：修正误差 Ec %2 g，允许 ±%3 g</source>
        <translation>Centre, %1 g: corrected error Ec %2 g, ±%3 g allowed</translation>
    </message>
    <message>
        <source>中心 %1 g：误差 %2 g，允许 ±%3 g</source>
        <translation>Centre, %1 g: error %2 g, ±%3 g allowed</translation>
    </message>
</context>
<context>
    <name>TCalibrationTexts</name>
    <message>
        <source>合格</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation>Incomplete</translation>
    </message>
    <message>
        <source>首次检定</source>
        <translation>Initial verification</translation>
    </message>
    <message>
        <source>使用中检验</source>
        <translation>In-service inspection</translation>
    </message>
    <message>
        <source>加载</source>
        <translation>Increasing</translation>
    </message>
    <message>
        <source>卸载</source>
        <translation>Decreasing</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Zero return</translation>
    </message>
    <message>
        <source>重复性</source>
        <translation>Repeatability</translation>
    </message>
    <message>
        <source>偏载</source>
        <translation>Eccentricity</translation>
    </message>
    <message>
        <source>中心</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>第 %1 角</source>
        <translation>Corner %1</translation>
    </message>
    <message>
        <source>零点校准</source>
        <translation>Zero calibration</translation>
    </message>
    <message>
        <source>满重校准</source>
        <translation>Span calibration</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No answer</translation>
    </message>
    <message>
        <source>未发送</source>
        <translation>Not sent</translation>
    </message>
    <message>
        <source>%1 g</source>
        <translation>%1 g</translation>
    </message>
    <message>
        <source>%1 g × %2</source>
        <translation>%1 g × %2</translation>
    </message>
    <message>
        <source>%1 °C</source>
        <translation>%1 °C</translation>
    </message>
</context>
<context>
    <name>TChangePoint</name>
    <message>
        <source>加上一块 %1 g 的小砝码，然后按 Enter（已加 %2 块）</source>
        <translation>Put one more %1 g piece on, then press Enter (%2 on so far)</translation>
    </message>
    <message>
        <source>等待稳定读数</source>
        <translation>Waiting for a stable reading</translation>
    </message>
    <message>
        <source>示值已变为 %1 g：加了 %2 g</source>
        <translation>The indication stepped to %1 g with %2 g added</translation>
    </message>
    <message>
        <source>加了 %1 块 %2 g 示值仍为 %3 g：请检查小砝码</source>
        <translation>%1 pieces of %2 g on and the indication is still %3 g: check the small weights</translation>
    </message>
    <message>
        <source>示值从 %1 g 变为 %2 g，应为 %3 g：请重做这一点</source>
        <translation>The indication went from %1 g to %2 g instead of %3 g: take this point again</translation>
    </message>
</context>
<context>
    <name>TChangePointDialog</name>
    <message>
        <source>取下小砝码，按 Enter 继续</source>
        <translation>Take the small weights off, then press Enter to go on</translation>
    </message>
    <message>
        <source>零点的化整前误差 E0 = %1 g（加了 %2 g）</source>
        <translation>Error before rounding at zero E0 = %1 g (%2 g added)</translation>
    </message>
    <message>
        <source>化整前误差 E = %1 g，修正误差 Ec = %2 g，允许 ±%3 g：%4</source>
        <translation>Error before rounding E = %1 g, corrected error Ec = %2 g, ±%3 g allowed: %4</translation>
    </message>
    <message>
        <source>化整前误差（换点法）</source>
        <translation>Error before rounding (change-point method)</translation>
    </message>
    <message>
        <source>已加上</source>
        <translation>Piece on</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Again</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Go on</translation>
    </message>
    <message>
        <source>中止校准</source>
        <translation>Abort the run</translation>
    </message>
    <message>
        <source>%1 g 处的示值 %2 g</source>
        <translation>Indication at %1 g: %2 g</translation>
    </message>
    <message>
        <source>等待示值稳定在 %1 g（小砝码都取下）</source>
        <translation>Waiting for the indication to settle at %1 g (small weights off)</translation>
    </message>
</context>
<context>
    <name>TComm</name>
    <message>
        <source>此串口已经打开</source>
        <translation>This port is already open</translation>
    </message>
    <message>
        <source>打开串口出错<byte value="xd"/>
此串口不存在或被占用</source>
        <translation>Error opening the port<byte value="xd"/>
The port does not exist or is in use</translation>
    </message>
    <message>
        <source>没有权限：用户不在 %1 组中（加入该组后需重新登录）</source>
        <translation>No permission: the user is not in the %1 group (log in again after adding it)</translation>
    </message>
    <message>
        <source>设备不存在</source>
        <translation>No such device</translation>
    </message>
    <message>
        <source>已被另一个程序占用（进程号 %1）</source>
        <translation>In use by another program (process %1)</translation>
    </message>
    <message>
        <source>已被另一个程序占用</source>
        <translation>In use by another program</translation>
    </message>
    <message>
        <source>已被另一个程序占用（%1，进程号 %2）</source>
        <translation>In use by another program (%1, process %2)</translation>
    </message>
</context>
<context>
    <name>TEndTemperatureDialog</name>
    <message>
        <source>结束时温度</source>
        <translation>Temperature at end</translation>
    </message>
    <message>
        <source>检定已结束。请输入现在的温度 (°C)：</source>
        <translation>The verification has ended. Enter the temperature now (°C):</translation>
    </message>
    <message>
        <source>结束时温度 (°C)</source>
        <translation>Temperature at end (°C)</translation>
    </message>
    <message>
        <source>例如 21.0</source>
        <translation>for example 21.0</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>不填</source>
        <translation>Leave out</translation>
    </message>
    <message>
        <source>“%1”不是 -100 到 100 之间、至多一位小数的摄氏度数</source>
        <translation>“%1” is not a temperature in °C from -100 to 100 with at most one decimal</translation>
    </message>
</context>
<context>
    <name>TRecordTableModel</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>准确度等级</source>
        <translation>Accuracy class</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>更正</source>
        <translation>Correction</translation>
    </message>
</context>
<context>
    <name>TRecordsHost</name>
    <message>
        <source>记录</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>校准记录 (Ctrl+Shift+R)</source>
        <translation>Calibration records (Ctrl+Shift+R)</translation>
    </message>
</context>
<context>
    <name>TReport</name>
    <message>
        <source>校准报告</source>
        <translation>Calibration report</translation>
    </message>
    <message>
        <source>检定报告</source>
        <translation>Verification report</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>载荷 L (g)</source>
        <translation>Load L (g)</translation>
    </message>
    <message>
        <source>示值 I (g)</source>
        <translation>Indication I (g)</translation>
    </message>
    <message>
        <source>误差 I−L (g)</source>
        <translation>Error I−L (g)</translation>
    </message>
    <message>
        <source>附加载荷 ΔL (g)</source>
        <translation>Added load ΔL (g)</translation>
    </message>
    <message>
        <source>化整前误差 E (g)</source>
        <translation>Error before rounding E (g)</translation>
    </message>
    <message>
        <source>修正误差 Ec (g)</source>
        <translation>Corrected error Ec (g)</translation>
    </message>
    <message>
        <source>最大允许误差 (g)</source>
        <translation>MPE (g)</translation>
    </message>
    <message>
        <source>砝码</source>
        <translation>Weights</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>制造商</source>
        <translation>Maker</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>准确度等级</source>
        <translation>Accuracy class</translation>
    </message>
    <message>
        <source>（第 %1 分度区间）</source>
        <translation> (partial range %1)</translation>
    </message>
    <message>
        <source>最大秤量 Max</source>
        <translation>Maximum capacity Max</translation>
    </message>
    <message>
        <source>检定分度值 e</source>
        <translation>Verification scale interval e</translation>
    </message>
    <message>
        <source>检定分度数 n</source>
        <translation>Number of intervals n</translation>
    </message>
    <message>
        <source>最小秤量 Min</source>
        <translation>Minimum capacity Min</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>USB 适配器</source>
        <translation>USB adapter</translation>
    </message>
    <message>
        <source>厂商号 %1，产品号 %2，序列号 %3</source>
        <translation>vendor %1, product %2, serial number %3</translation>
    </message>
    <message>
        <source>受检仪器</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>检定类型</source>
        <translation>Kind of verification</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>结束</source>
        <translation>End</translation>
    </message>
    <message>
        <source>未记录</source>
        <translation>Not recorded</translation>
    </message>
    <message>
        <source>开始时温度</source>
        <translation>Temperature at start</translation>
    </message>
    <message>
        <source>结束时温度</source>
        <translation>Temperature at end</translation>
    </message>
    <message>
        <source>温度变化</source>
        <translation>Temperature change</translation>
    </message>
    <message>
        <source>控制台版本</source>
        <translation>Console version</translation>
    </message>
    <message>
        <source>检定条件</source>
        <translation>Test conditions</translation>
    </message>
    <message>
        <source>标准砝码</source>
        <translation>Reference weights</translation>
    </message>
    <message>
        <source>砝码组编号</source>
        <translation>Weight set</translation>
    </message>
    <message>
        <source>砝码等级</source>
        <translation>Weight class</translation>
    </message>
    <message>
        <source>检定证书编号</source>
        <translation>Certificate</translation>
    </message>
    <message>
        <source>有效期至</source>
        <translation>Due date</translation>
    </message>
    <message>
        <source>标准砝码（OIML R 111）</source>
        <translation>Reference weights (OIML R 111)</translation>
    </message>
    <message>
        <source>设置与校准</source>
        <translation>Settings and adjustment</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Answer</translation>
    </message>
    <message>
        <source>砝码 (g)</source>
        <translation>Weight (g)</translation>
    </message>
    <message>
        <source>校准前 (g)</source>
        <translation>Before (g)</translation>
    </message>
    <message>
        <source>校准后 (g)</source>
        <translation>After (g)</translation>
    </message>
    <message>
        <source>零点的化整前误差 E0 = %1 g（附加载荷 ΔL = %2 g），用于修正各点：Ec = E − E0</source>
        <translation>Error before rounding at zero E0 = %1 g (added load ΔL = %2 g), which corrects every row: Ec = E − E0</translation>
    </message>
    <message>
        <source>称量测试：加载</source>
        <translation>Weighing test: increasing loads</translation>
    </message>
    <message>
        <source>称量测试：卸载</source>
        <translation>Weighing test: decreasing loads</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Zero return</translation>
    </message>
    <message>
        <source>重复性</source>
        <translation>Repeatability</translation>
    </message>
    <message>
        <source>重复性 %1 g：极差 %2 g，最大允许误差 %3 g，%4</source>
        <translation>Repeatability at %1 g: spread %2 g, MPE %3 g, %4</translation>
    </message>
    <message>
        <source>偏载</source>
        <translation>Eccentricity</translation>
    </message>
    <message>
        <source>检定员：</source>
        <translation>Tester:</translation>
    </message>
    <message>
        <source>日期：</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>核验员：</source>
        <translation>Checker:</translation>
    </message>
    <message>
        <source>记录已被改动</source>
        <translation>The record has been changed</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>备注：</source>
        <translation>Note: </translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>记录编号：%1</source>
        <translation>Record id: %1</translation>
    </message>
    <message>
        <source>更正记录：%1</source>
        <translation>Corrects record: %1</translation>
    </message>
</context>
<context>
    <name>TScaleRange</name>
    <message>
        <source>没有分度值与最大秤量</source>
        <translation>No division value and capacity</translation>
    </message>
    <message>
        <source>分度值 %1 g 不在 1 到 65535 g 之间</source>
        <translation>The division value of %1 g is not from 1 to 65535 g</translation>
    </message>
    <message>
        <source>最大秤量 %1 g 应在分度值 %2 g 到 2147483647 g 之间</source>
        <translation>The capacity of %1 g must be from the division value %2 g to 2147483647 g</translation>
    </message>
    <message>
        <source>各段的分度值与最大秤量应依次增大</source>
        <translation>The partial ranges must grow in division value and capacity</translation>
    </message>
    <message>
        <source>常用分度值/最大秤量只有第 0 和第 1 项，没有第 %1 项</source>
        <translation>The common division/capacity list has items 0 and 1 only, not %1</translation>
    </message>
    <message>
        <source>分度值与最大秤量不是第 %1 项常用设置的</source>
        <translation>Division values and capacities are not those of common setting %1</translation>
    </message>
</context>
<context>
    <name>TStabilityJudge</name>
    <message>
        <source>等待读数</source>
        <translation>Waiting for a reading</translation>
    </message>
    <message>
        <source>等待稳定：模块状态为“%1”，不是“S”</source>
        <translation>Waiting for stability: the module&apos;s status is “%1”, not “S”</translation>
    </message>
    <message>
        <source>等待稳定：已稳定 %1 ms，需要 %2 ms</source>
        <translation>Waiting for stability: stable for %1 ms of the %2 ms needed</translation>
    </message>
    <message>
        <source>等待稳定：%1 ms 内读数相差 %2 e，应不超过 1 e</source>
        <translation>Waiting for stability: the readings of the last %1 ms spread %2 e, at most 1 e is allowed</translation>
    </message>
    <message>
        <source>等待稳定：%1 ms 内只有 %2 个读数，至少要 %3 个；按现在的读数速率，稳定时间至少要设为 %4 ms</source>
        <translation>Waiting for stability: only %2 readings in %1 ms, at least %3 are needed; at the present reading rate, set the settling time to %4 ms at least</translation>
    </message>
</context>
<context>
    <name>TTestPlan</name>
    <message>
        <source>砝码 %1 g 不在 0 到 %2 g（最大秤量加 9 个分度值）之间</source>
        <translation>The load of %1 g is not from 0 to %2 g (the capacity and 9 divisions)</translation>
    </message>
    <message>
        <source>“%1”不是整克数</source>
        <translation>“%1” is not a whole number of grams</translation>
    </message>
    <message>
        <source>没有第 %1 行</source>
        <translation>There is no row %1</translation>
    </message>
    <message>
        <source>检定计划的称量测试最重只到 %1 g，应到最大秤量 %2 g（OIML R 76-1：从零到最大秤量）</source>
        <translation>The plan&apos;s weighing test goes up to %1 g only; it must reach the capacity, %2 g (OIML R 76-1: from zero up to Max)</translation>
    </message>
</context>
<context>
    <name>TToleranceTable</name>
    <message>
        <source>III 级不能用分度值 %1 g：OIML R 76-1 表 3 只有 0.1 g 到 2 g 和 5 g 以上</source>
        <translation>Class III cannot have a division value of %1 g: OIML R 76-1 Table 3 has only 0.1 g to 2 g, and 5 g and above</translation>
    </message>
    <message>
        <source>IIII 级不能用分度值 %1 g：OIML R 76-1 表 3 要求 5 g 以上</source>
        <translation>Class IIII cannot have a division value of %1 g: OIML R 76-1 Table 3 requires 5 g or more</translation>
    </message>
    <message>
        <source>%1 级、分度值 %2 g、最大秤量 %3 g：分度数 n = %4，OIML R 76-1 表 3 要求 %5 到 %6</source>
        <translation>Class %1, division value %2 g, capacity %3 g: n = %4 divisions, OIML R 76-1 Table 3 requires %5 to %6</translation>
    </message>
</context>
<context>
    <name>TTrafficView</name>
    <message>
        <source>文本，按显示的行 (*.txt)</source>
        <translation>Text, the lines as shown (*.txt)</translation>
    </message>
    <message>
        <source>原始字节 (*.bin)</source>
        <translation>Raw bytes as received (*.bin)</translation>
    </message>
    <message>
        <source>日志另存为</source>
        <translation>Save Log As</translation>
    </message>
    <message>
        <source>未找到。</source>
        <translation>Not found.</translation>
    </message>
    <message>
        <source>请输入十六进制字节，例如 4F 4B。</source>
        <translation>Enter bytes in hex, such as 4F 4B.</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>查找内容：</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>十六进制字节</source>
        <translation>Hex bytes</translation>
    </message>
    <message>
        <source>区分大小写</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>清空日志？已接收的数据将被丢弃。</source>
        <translation>Clear the log? Everything received so far is discarded.</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>查找…</source>
        <translation>Find…</translation>
    </message>
    <message>
        <source>查找下一个</source>
        <translation>Find Next</translation>
    </message>
    <message>
        <source>查找上一个</source>
        <translation>Find Previous</translation>
    </message>
    <message>
        <source>日志另存为…</source>
        <translation>Save Log As…</translation>
    </message>
    <message>
        <source>清空日志</source>
        <translation>Clear Log</translation>
    </message>
    <message>
        <source>显示时间戳</source>
        <translation>Show Time Stamps</translation>
    </message>
    <message>
        <source>正在复制…</source>
        <translation>Copying…</translation>
    </message>
    <message>
        <source>所选内容超过 %1 MB，剪贴板容纳不下。要将它保存到文件吗？</source>
        <translation>The selection is larger than %1 MB, more than the clipboard holds. Save it to a file instead?</translation>
    </message>
    <message>
        <source>正在查找…</source>
        <translation>Finding…</translation>
    </message>
    <message>
        <source>正在保存…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>无法保存到 %1：%2</source>
        <translation>Unable to save to %1: %2</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>已从头继续查找</source>
        <translation>Search wrapped</translation>
    </message>
    <message>
        <source>显示发送的帧</source>
        <translation>Show sent frames</translation>
    </message>
</context>
<context>
    <name>TTrendHost</name>
    <message>
        <source>曲线</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>重量曲线 (%1)</source>
        <translation>Weight trend (%1)</translation>
    </message>
</context>
<context>
    <name>TTrendStatsPanel</name>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>统计（显示范围）</source>
        <translation>Statistics (shown span)</translation>
    </message>
    <message>
        <source>读数</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>读数/秒</source>
        <translation>Readings/s</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>标准差</source>
        <translation>Std. deviation</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>峰峰值</source>
        <translation>Peak-to-peak</translation>
    </message>
    <message>
        <source>峰峰值（分度）</source>
        <translation>Peak-to-peak (d)</translation>
    </message>
    <message>
        <source>稳定时间</source>
        <translation>Stable for</translation>
    </message>
    <message>
        <source>按模块已确认的分度值 %1</source>
        <translation>In the division value %1 the module acknowledged</translation>
    </message>
    <message>
        <source>按分度值输入框的 %1</source>
        <translation>In the division value box&apos;s %1</translation>
    </message>
</context>
<context>
    <name>TWeightSet</name>
    <message>
        <source>砝码组编号</source>
        <translation>Weight set</translation>
    </message>
    <message>
        <source>砝码组编号不能含有“/”，也不能以“.”开头</source>
        <translation>A weight set id must not contain &quot;/&quot; nor begin with &quot;.&quot;</translation>
    </message>
    <message>
        <source>检定证书编号</source>
        <translation>Certificate</translation>
    </message>
    <message>
        <source>砝码组“%1”没有有效的检定有效期</source>
        <translation>Weight set &quot;%1&quot; has no valid due date</translation>
    </message>
    <message>
        <source>砝码组“%1”没有砝码</source>
        <translation>Weight set &quot;%1&quot; has no weights</translation>
    </message>
    <message>
        <source>砝码组“%1”：%2 g 不是 OIML R 111 的标称值</source>
        <translation>Weight set &quot;%1&quot;: %2 g is not an OIML R 111 nominal value</translation>
    </message>
    <message>
        <source>砝码组“%1”：%2 g 的块数应在 1 到 %3 之间</source>
        <translation>Weight set &quot;%1&quot;: the count of %2 g must be from 1 to %3</translation>
    </message>
    <message>
        <source>砝码组“%1”：%2 g 列出了两次</source>
        <translation>Weight set &quot;%1&quot;: %2 g is listed twice</translation>
    </message>
    <message>
        <source>砝码组“%1”的检定有效期至 %2，已过期：不能开始检定</source>
        <translation>Weight set &quot;%1&quot; was due for calibration on %2 and is past it: a verification cannot start</translation>
    </message>
    <message>
        <source>砝码组“%1”组不成载荷 %2 g</source>
        <translation>Weight set &quot;%1&quot; cannot make the load %2 g</translation>
    </message>
    <message>
        <source>载荷 %1 g：砝码误差之和 %2 mg 超过仪器最大允许误差的三分之一 %3 mg，超出 %4 mg</source>
        <translation>Load %1 g: the weights&apos; MPEs add up to %2 mg, more than a third of the instrument&apos;s MPE, %3 mg, by %4 mg</translation>
    </message>
    <message>
        <source>砝码组“%1”：%2=%3 不对</source>
        <translation>Weight set &quot;%1&quot;: %2=%3 is wrong</translation>
    </message>
    <message>
        <source>砝码组“%1”缺少 %2</source>
        <translation>Weight set &quot;%1&quot; lacks %2</translation>
    </message>
    <message>
        <source>无法写入砝码组文件 %1</source>
        <translation>Unable to write the weight set file %1</translation>
    </message>
    <message>
        <source>没有编号为“%1”的砝码组</source>
        <translation>There is no weight set &quot;%1&quot;</translation>
    </message>
    <message>
        <source>无法读取砝码组“%1”的文件</source>
        <translation>Unable to read the file of weight set &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>TWeightSetDialog</name>
    <message>
        <source>砝码组</source>
        <translation>Weight set</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>等级 (OIML R 111)</source>
        <translation>Class (OIML R 111)</translation>
    </message>
    <message>
        <source>检定证书编号</source>
        <translation>Certificate</translation>
    </message>
    <message>
        <source>检定有效期至</source>
        <translation>Calibration due</translation>
    </message>
    <message>
        <source>砝码 (克数x个数，逗号分隔)</source>
        <translation>Pieces (grams x count, comma-separated)</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>砝码一栏只能有一行</source>
        <translation>The pieces must be on one line</translation>
    </message>
</context>
<context>
    <name>TWizardHost</name>
    <message>
        <source>校准</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>校准向导 (%1)</source>
        <translation>Calibration wizard (%1)</translation>
    </message>
</context>
<context>
    <name>TWizardModulePage</name>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>准确度等级</source>
        <translation>Accuracy class</translation>
    </message>
    <message>
        <source>检定类型</source>
        <translation>Kind of verification</translation>
    </message>
    <message>
        <source>扫描或输入序列号，回车继续</source>
        <translation>Scan or type the serial number, Enter to go on</translation>
    </message>
    <message>
        <source>载入配置</source>
        <translation>Load profile</translation>
    </message>
    <message>
        <source>保存配置</source>
        <translation>Save profile</translation>
    </message>
    <message>
        <source>首次检定</source>
        <translation>Initial verification</translation>
    </message>
    <message>
        <source>使用中检验</source>
        <translation>In-service inspection</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>请输入序列号</source>
        <translation>Please enter the serial number</translation>
    </message>
    <message>
        <source>请输入操作员姓名：记录和报告都要写明由谁检定</source>
        <translation>Please enter the operator: the record and the report name who verified</translation>
    </message>
    <message>
        <source>制造商</source>
        <translation>Maker</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>配置状态</source>
        <translation>Profile status</translation>
    </message>
</context>
<context>
    <name>TWizardPlanTable</name>
    <message>
        <source>重复性 %1/%2</source>
        <translation>Repeatability %1/%2</translation>
    </message>
    <message>
        <source>偏载 第 %1 角</source>
        <translation>Eccentricity, corner %1</translation>
    </message>
    <message>
        <source>称量</source>
        <translation>Weighing</translation>
    </message>
    <message>
        <source>第 %1 行: %2</source>
        <translation>Row %1: %2</translation>
    </message>
    <message>
        <source>检定计划至少需要一行</source>
        <translation>The plan needs at least one row</translation>
    </message>
    <message>
        <source>检定载荷 (g)</source>
        <translation>Verification load (g)</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>检定计划</source>
        <translation>Verification plan</translation>
    </message>
    <message>
        <source>偏载 中心</source>
        <translation>Eccentricity, centre</translation>
    </message>
</context>
<context>
    <name>TWizardProfiles</name>
    <message>
        <source>配置已保存到 %1</source>
        <translation>Profile saved to %1</translation>
    </message>
</context>
<context>
    <name>TWizardResultPage</name>
    <message>
        <source>合格</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation>Incomplete</translation>
    </message>
    <message>
        <source>载荷 (g)</source>
        <translation>Load (g)</translation>
    </message>
    <message>
        <source>示值 (g)</source>
        <translation>Indication (g)</translation>
    </message>
    <message>
        <source>误差 (g)</source>
        <translation>Error (g)</translation>
    </message>
    <message>
        <source>最大允许误差 (g)</source>
        <translation>MPE (g)</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>存入记录库</source>
        <translation>Store in the records</translation>
    </message>
    <message>
        <source>保存报告</source>
        <translation>Save report</translation>
    </message>
    <message>
        <source>保存记录</source>
        <translation>Save record</translation>
    </message>
    <message>
        <source>下一台</source>
        <translation>Next module</translation>
    </message>
    <message>
        <source>超载，不合格</source>
        <translation>Overload, fail</translation>
    </message>
    <message>
        <source>（仍然记录）</source>
        <translation> (recorded anyway)</translation>
    </message>
    <message>
        <source>（已重测）</source>
        <translation> (taken again)</translation>
    </message>
    <message>
        <source>待确认</source>
        <translation>To be confirmed</translation>
    </message>
    <message>
        <source>重测所选行</source>
        <translation>Take row again</translation>
    </message>
    <message>
        <source>确认结论</source>
        <translation>Confirm verdict</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>检定结果</source>
        <translation>Verification results</translation>
    </message>
    <message>
        <source>不合格项</source>
        <translation>Failures</translation>
    </message>
    <message>
        <source>记录库状态</source>
        <translation>Records status</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
</context>
<context>
    <name>TWizardSettingsPage</name>
    <message>
        <source>%1 不是整数</source>
        <translation>%1 is not a whole number</translation>
    </message>
    <message>
        <source>分度值</source>
        <translation>Division value</translation>
    </message>
    <message>
        <source>最大秤量</source>
        <translation>Capacity</translation>
    </message>
    <message>
        <source>滤波等级</source>
        <translation>Filter level</translation>
    </message>
    <message>
        <source>通信协议</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>砝码重量</source>
        <translation>Test weight</translation>
    </message>
    <message>
        <source>分度值与最大秤量</source>
        <translation>Division value and capacity</translation>
    </message>
    <message>
        <source>分度值 (g)</source>
        <translation>Division value (g)</translation>
    </message>
    <message>
        <source>最大秤量 (g)</source>
        <translation>Capacity (g)</translation>
    </message>
    <message>
        <source>砝码重量 (g)</source>
        <translation>Test weight (g)</translation>
    </message>
    <message>
        <source>稳定时间 (ms)</source>
        <translation>Settling time (ms)</translation>
    </message>
    <message>
        <source>单一分度值</source>
        <translation>Single division value</translation>
    </message>
    <message>
        <source>重复性测试 (Max/2 三次)</source>
        <translation>Repeatability (Max/2 three times)</translation>
    </message>
    <message>
        <source>默认计划</source>
        <translation>Default plan</translation>
    </message>
    <message>
        <source>上一步</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>化整前误差（换点法）</source>
        <translation>Error before rounding (change-point method)</translation>
    </message>
    <message>
        <source>开始时温度“%1”不是 -100 到 100 之间、至多一位小数的摄氏度数</source>
        <translation>Temperature at start “%1” is not a temperature in °C from -100 to 100 with at most one decimal</translation>
    </message>
    <message>
        <source>无法开始检定：
%1</source>
        <translation>The verification cannot start:
%1</translation>
    </message>
    <message>
        <source>开始时温度 (°C)</source>
        <translation>Temperature at start (°C)</translation>
    </message>
    <message>
        <source>可不填，例如 20.5</source>
        <translation>optional, for example 20.5</translation>
    </message>
    <message>
        <source>砝码组</source>
        <translation>Weight set</translation>
    </message>
    <message>
        <source>不指定砝码组</source>
        <translation>No weight set</translation>
    </message>
    <message>
        <source>新建/编辑砝码组…</source>
        <translation>New/edit weight set…</translation>
    </message>
    <message>
        <source>偏载测试 (Max/3 中心与四角)</source>
        <translation>Eccentricity (Max/3 at the centre and four corners)</translation>
    </message>
</context>
<context>
    <name>TWizardSpanPage</name>
    <message>
        <source>满重校准</source>
        <translation>Span calibration</translation>
    </message>
    <message>
        <source>满重校准：空秤检查</source>
        <translation>Span calibration: empty platform</translation>
    </message>
</context>
<context>
    <name>TWizardStepPage</name>
    <message>
        <source>稳定后自动记录</source>
        <translation>Record by itself once stable</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>仍然记录</source>
        <translation>Record anyway</translation>
    </message>
    <message>
        <source>读数已过期</source>
        <translation>Reading out of date</translation>
    </message>
    <message>
        <source>重量</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>读数状态</source>
        <translation>Reading state</translation>
    </message>
    <message>
        <source>操作提示</source>
        <translation>What to do</translation>
    </message>
    <message>
        <source>稳定进度</source>
        <translation>Stability</translation>
    </message>
    <message>
        <source>运行状态</source>
        <translation>Run status</translation>
    </message>
    <message>
        <source>已记录的点</source>
        <translation>Point taken</translation>
    </message>
    <message>
        <source>步骤</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>已记录 %1 g：超载（读数 %2 g），不合格</source>
        <translation>Taken %1 g: overload (reading %2 g), fail</translation>
    </message>
    <message>
        <source>已记录 %1 g：示值 %2 g，误差 %3 g，%4</source>
        <translation>Taken %1 g: indication %2 g, error %3 g, %4</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>Fail</translation>
    </message>
</context>
<context>
    <name>TWizardVerificationPage</name>
    <message>
        <source>检定 %1/%2</source>
        <translation>Verification %1/%2</translation>
    </message>
    <message>
        <source>%1（重测）</source>
        <translation>%1 (taken again)</translation>
    </message>
</context>
<context>
    <name>TWizardZeroPage</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>零点校准</source>
        <translation>Zero calibration</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>[串口设置]</source>
        <translation>[Serial port]</translation>
    </message>
    <message>
        <source>串口:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud:</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>[出厂设置]</source>
        <translation>[Factory settings]</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>常用分度值/最大秤量</source>
        <translation>Common div./cap.</translation>
    </message>
    <message>
        <source>滤波等级</source>
        <translation>Filter level</translation>
    </message>
    <message>
        <source>分度值</source>
        <translation>Division</translation>
    </message>
    <message>
        <source>最大秤量</source>
        <translation>Capacity</translation>
    </message>
    <message>
        <source>零点校准</source>
        <translation>Zero calibration</translation>
    </message>
    <message>
        <source>满重校准</source>
        <translation>Span calibration</translation>
    </message>
    <message>
        <source>通信协议</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>0  默认</source>
        <translation>0  Default</translation>
    </message>
    <message>
        <source>1  暂不支持</source>
        <translation>1  Unsupported</translation>
    </message>
    <message>
        <source>2  DH_STB</source>
        <translation>2  DH_STB</translation>
    </message>
    <message>
        <source>3  DJ_INT</source>
        <translation>3  DJ_INT</translation>
    </message>
    <message>
        <source>4  YZ_STB</source>
        <translation>4  YZ_STB</translation>
    </message>
    <message>
        <source>5  YZ_CON</source>
        <translation>5  YZ_CON</translation>
    </message>
    <message>
        <source>6  暂不支持</source>
        <translation>6  Unsupported</translation>
    </message>
    <message>
        <source>7  暂不支持</source>
        <translation>7  Unsupported</translation>
    </message>
    <message>
        <source>8  暂不支持</source>
        <translation>8  Unsupported</translation>
    </message>
    <message>
        <source>9  DJ_01</source>
        <translation>9  DJ_01</translation>
    </message>
    <message>
        <source>10 暂不支持</source>
        <translation>10 Unsupported</translation>
    </message>
    <message>
        <source>11 暂不支持</source>
        <translation>11 Unsupported</translation>
    </message>
    <message>
        <source>12 DJ_02</source>
        <translation>12 DJ_02</translation>
    </message>
    <message>
        <source>13 暂不支持</source>
        <translation>13 Unsupported</translation>
    </message>
    <message>
        <source>14 暂不支持</source>
        <translation>14 Unsupported</translation>
    </message>
    <message>
        <source>15 DH_INTERACT</source>
        <translation>15 DH_INTERACT</translation>
    </message>
    <message>
        <source>16 指令读取</source>
        <translation>16 On command</translation>
    </message>
    <message>
        <source>[重&#x3000;&#x3000;量]</source>
        <translation>[Weight]</translation>
    </message>
    <message>
        <source>去皮</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>置零</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source>S:稳定(重量有效);   U:不稳定;   O:超出量程;   I:初始化中;   C:校准中   D:调试状态</source>
        <translation>S:stable; U:unstable; O:over range; I:initialising; C:calibrating D:debug</translation>
    </message>
    <message>
        <source>读取重量</source>
        <translation>Read weight</translation>
    </message>
    <message>
        <source>发送的数据</source>
        <translation>Data sent</translation>
    </message>
    <message>
        <source>DEBUG</source>
        <translation>DEBUG</translation>
    </message>
    <message>
        <source>HEX</source>
        <translation>HEX</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>ERROR!</source>
        <translation>ERROR!</translation>
    </message>
    <message>
        <source>分度值不能为小于等于零</source>
        <translation>The division value cannot be less than or equal to zero</translation>
    </message>
    <message>
        <source>最大秤量不能小于等于0！</source>
        <translation>The maximum capacity cannot be less than or equal to 0!</translation>
    </message>
    <message>
        <source>砝码重量不能小于等于0！！！</source>
        <translation>The test weight cannot be less than or equal to 0!!!</translation>
    </message>
    <message>
        <source>请输入标定密码</source>
        <translation>Enter the calibration password</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>未选择分度值与最大秤量!</source>
        <translation>No division/capacity preset chosen!</translation>
    </message>
    <message>
        <source>请选择通信协议</source>
        <translation>Please choose a communication protocol</translation>
    </message>
    <message>
        <source>分度值不能大于65535</source>
        <translation>The division value cannot be greater than 65535</translation>
    </message>
    <message>
        <source>模块应答 ER</source>
        <translation>The module answered ER</translation>
    </message>
    <message>
        <source>5 秒内无应答</source>
        <translation>No answer within 5 s</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>The port is not open</translation>
    </message>
    <message>
        <source>串口已断开</source>
        <translation>The port was lost</translation>
    </message>
    <message>
        <source>未设置标定密码：请用 scales-passwd 生成 CALPASSWORD 并写入 iap.ini 的 [PARA]</source>
        <translation>No calibration password is set: run scales-passwd and put the CALPASSWORD line it prints under [PARA] in iap.ini</translation>
    </message>
    <message>
        <source>没有新的重量数据</source>
        <translation>No fresh weight data</translation>
    </message>
    <message>
        <source>超出量程（O）</source>
        <translation>Over range (O)</translation>
    </message>
    <message>
        <source>秤台不稳定（U）</source>
        <translation>The platform is not stable (U)</translation>
    </message>
    <message>
        <source>%1，仍要校准吗？</source>
        <translation>%1. Calibrate anyway?</translation>
    </message>
    <message>
        <source>砝码重量 %1 大于最大秤量 %2，仍要校准吗？</source>
        <translation>The test weight %1 is above the capacity %2. Calibrate anyway?</translation>
    </message>
    <message>
        <source>串口已打开：</source>
        <translation>Port open: </translation>
    </message>
    <message>
        <source>秤台上有 %1 g，零点校准应在空秤台上进行</source>
        <translation>The platform holds %1 g; a zero calibration needs it empty</translation>
    </message>
    <message>
        <source>读数 %1 g 与砝码重量 %2 g 相差超过 5%</source>
        <translation>The reading %1 g is more than 5% off the test weight %2 g</translation>
    </message>
    <message>
        <source>滤波等级应为 0 到 9</source>
        <translation>The filter level must be 0 to 9</translation>
    </message>
</context>
<context>
    <name>TfrmRecords</name>
    <message numerus="yes">
        <source>共 %n 条记录</source>
        <translation>
            <numerusform>%n record</numerusform>
            <numerusform>%n records</numerusform>
        </translation>
    </message>
    <message>
        <source>记录不存在</source>
        <translation>The record does not exist</translation>
    </message>
    <message>
        <source>没有记录库</source>
        <translation>No records database</translation>
    </message>
    <message>
        <source>无法写入文件：%1</source>
        <translation>Cannot write the file: %1</translation>
    </message>
    <message numerus="yes">
        <source>已导出 %n 条记录</source>
        <translation>
            <numerusform>%n record exported</numerusform>
            <numerusform>%n records exported</numerusform>
        </translation>
    </message>
    <message>
        <source>导出 CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>校准记录</source>
        <translation>Calibration records</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Dates</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>开头部分</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation>Incomplete</translation>
    </message>
    <message>
        <source>记录内容无法读取：%1</source>
        <translation>The record&apos;s content cannot be read: %1</translation>
    </message>
    <message>
        <source>保存报告</source>
        <translation>Save report</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>无法保存报告 %1：%2</source>
        <translation>Cannot save the report %1: %2</translation>
    </message>
    <message>
        <source>报告已保存：%1</source>
        <translation>Report saved: %1</translation>
    </message>
    <message>
        <source>保存报告…</source>
        <translation>Save report…</translation>
    </message>
    <message>
        <source>保存这条记录的 PDF 报告 (Ctrl+S)</source>
        <translation>Save this record&apos;s PDF report (Ctrl+S)</translation>
    </message>
    <message numerus="yes">
        <source>（另有 %n 条已被更正）</source>
        <translation>
            <numerusform> (and %n corrected)</numerusform>
            <numerusform> (and %n corrected)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>；更正记录 %1</source>
        <translation>; corrects record %1</translation>
    </message>
    <message>
        <source>；已由记录 %1 更正</source>
        <translation>; corrected by record %1</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>本工位</source>
        <translation>This station</translation>
    </message>
    <message>
        <source>线体</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>本工位公钥</source>
        <translation>Station key</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>复制本工位的公钥，供管理员登记</source>
        <translation>Copy this station&apos;s public key for the administrator to register</translation>
    </message>
    <message>
        <source>记录来源</source>
        <translation>Records of</translation>
    </message>
    <message>
        <source>序列号开头</source>
        <translation>Serial number starts with</translation>
    </message>
    <message>
        <source>按日期筛选</source>
        <translation>Filter by date</translation>
    </message>
    <message>
        <source>起始日期</source>
        <translation>From date</translation>
    </message>
    <message>
        <source>截止日期</source>
        <translation>To date</translation>
    </message>
    <message>
        <source>记录列表</source>
        <translation>Records list</translation>
    </message>
    <message>
        <source>记录条数</source>
        <translation>Record count</translation>
    </message>
    <message>
        <source>记录校验</source>
        <translation>Record check</translation>
    </message>
    <message>
        <source>记录内容</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>消息</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>复制公钥</source>
        <translation>Copy public key</translation>
    </message>
</context>
<context>
    <name>TfrmTrend</name>
    <message>
        <source>重量曲线</source>
        <translation>Weight trend</translation>
    </message>
    <message>
        <source>时间范围：</source>
        <translation>Span:</translation>
    </message>
    <message>
        <source>10 秒</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>60 秒</source>
        <translation>60 s</translation>
    </message>
    <message>
        <source>10 分钟</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>固定范围</source>
        <translation>Fixed range</translation>
    </message>
    <message>
        <source>下限：</source>
        <translation>Low:</translation>
    </message>
    <message>
        <source>上限：</source>
        <translation>High:</translation>
    </message>
    <message>
        <source>时间（秒）</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>重量</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>S 稳定</source>
        <translation>S stable</translation>
    </message>
    <message>
        <source>U 不稳定</source>
        <translation>U unstable</translation>
    </message>
    <message>
        <source>O 超出量程</source>
        <translation>O over range</translation>
    </message>
    <message>
        <source>I 初始化中</source>
        <translation>I initialising</translation>
    </message>
    <message>
        <source>C 校准中</source>
        <translation>C calibrating</translation>
    </message>
    <message>
        <source>D 调试状态</source>
        <translation>D debug</translation>
    </message>
    <message>
        <source>其他状态</source>
        <translation>other</translation>
    </message>
    <message>
        <source>把每个读数写入 CSV 文件；需要打开串口</source>
        <translation>Writes every reading to a CSV file; needs the port open</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>开始记录</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>记录中：%1 条</source>
        <translation>Recording: %1 readings</translation>
    </message>
    <message>
        <source>记录失败，已保留 %1 条</source>
        <translation>Failed: %1 readings kept</translation>
    </message>
    <message>
        <source>已保存 %1 条</source>
        <translation>Saved: %1 readings</translation>
    </message>
    <message>
        <source>保存记录</source>
        <translation>Save recording</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>无法创建记录文件 %1：
%2</source>
        <translation>Cannot create the recording file %1:
%2</translation>
    </message>
    <message>
        <source>记录已停止：写入 %1 失败（%2）。
已写入的记录保留在文件中。</source>
        <translation>Recording stopped: writing to %1 failed (%2).
The readings written so far stay in the file.</translation>
    </message>
    <message>
        <source>固定范围的下限必须小于上限。</source>
        <translation>The fixed range&apos;s lower bound must be below its upper bound.</translation>
    </message>
</context>
<context>
    <name>TfrmWizard</name>
    <message>
        <source>保存报告</source>
        <translation>Save report</translation>
    </message>
    <message>
        <source>保存记录</source>
        <translation>Save record</translation>
    </message>
    <message>
        <source>请先打开串口</source>
        <translation>Please open the port first</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>无法保存 %1: %2</source>
        <translation>Cannot save %1: %2</translation>
    </message>
    <message>
        <source>JSON 文件 (*.json)</source>
        <translation>JSON files (*.json)</translation>
    </message>
    <message>
        <source>校准向导</source>
        <translation>Calibration wizard</translation>
    </message>
    <message>
        <source>%1
仍然开始下一台？</source>
        <translation>%1
Start the next module anyway?</translation>
    </message>
    <message>
        <source>中止这次校准？记录将保存为“未完成”。</source>
        <translation>Abort this calibration? The record is kept as &quot;Incomplete&quot;.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Bench and factory set-up console for a load-cell weighing module on a serial line.</source>
        <translation>Bench and factory set-up console for a load-cell weighing module on a serial line.</translation>
    </message>
    <message>
        <source>读写此设置文件，而不是 iap.ini。</source>
        <translation>Read and write this settings file instead of iap.ini.</translation>
    </message>
    <message>
        <source>启动时打开此串口。</source>
        <translation>Open this port at start.</translation>
    </message>
</context>
</TS>
