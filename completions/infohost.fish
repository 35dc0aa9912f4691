# fish completion for infohost: commands, options, formats, bars, modules
# and their settings keys, and the instances of the configuration file.

function __infohost_config
    set -l tokens (commandline -opc)
    set -l config (set -q XDG_CONFIG_HOME; and echo $XDG_CONFIG_HOME; or echo $HOME/.config)/infohost/config.ini
    for i in (seq (count $tokens))
        if test "$tokens[$i]" = --config; and test $i -lt (count $tokens)
            set config $tokens[(math $i + 1)]
        else if string match -q -- '--config=*' $tokens[$i]
            set config (string replace -- '--config=' '' $tokens[$i])
        end
    end
    echo $config
end

function __infohost_instances
    set -l config (__infohost_config)
    test -r "$config"; or return
    string match -r -g '^\s*\[\s*([^\]]*?)\s*\]' <$config | string match -v -r -i '^(display|network)$'
end

# The first word after the options that is not an option's value.
function __infohost_word
    set -l tokens (commandline -opc)
    set -e tokens[1]
    set -l skip 0
    for token in $tokens
        if test $skip -eq 1
            set skip 0
            continue
        end
        switch $token
            case --config --format --template --instance --suffix --interval
                set skip 1
            case '-*'
            case '*'
                echo $token
                return
        end
    end
end

function __infohost_no_word
    test -z (__infohost_word)
end

function __infohost_word_is
    contains -- (__infohost_word) $argv
end

complete -c infohost -f
complete -c infohost -n __infohost_no_word -a run -d 'run every instance of the file, or one MODULE'
complete -c infohost -n __infohost_no_word -a check -d 'start and end every instance, downloading nothing'
complete -c infohost -n __infohost_no_word -a settings -d 'print the settings as the modules read them back'
complete -c infohost -n __infohost_no_word -a info -d 'what a module is and the settings it reads'
complete -c infohost -n __infohost_no_word -a forget -d 'remove the kept values and shared replies'
complete -c infohost -n __infohost_no_word -a example -d 'a snippet for a status bar'
complete -c infohost -n __infohost_no_word -a toggle -d 'switch an instance to its template-alt and back'
complete -c infohost -n __infohost_no_word -a help -d 'one screen of help; help all: the whole reference'
complete -c infohost -n '__infohost_word_is help' -a all -d 'the whole reference'
complete -c infohost -n '__infohost_no_word; or __infohost_word_is run info' -a 'sixcast daycast ratefeed obsfeed meteocast alertfeed ecbrates metarfeed metnocast' -d module
complete -c infohost -n '__infohost_word_is example' -a 'waybar i3bar i3blocks polybar conky' -d bar
complete -c infohost -n '__infohost_word_is sixcast' -a 'rp5.id=' -d 'the numeric rp5 location id'
complete -c infohost -n '__infohost_word_is daycast' -a 'wundgr.query= ICAO=' -d 'a place or a station code'
complete -c infohost -n '__infohost_word_is ratefeed' -a 'cbr.list=' -d 'currency codes, or *'
complete -c infohost -n '__infohost_word_is obsfeed' -a 'ICAO=' -d 'the four-letter station code'
complete -c infohost -n '__infohost_word_is meteocast' -a 'latitude= longitude=' -d 'decimal degrees'
complete -c infohost -n '__infohost_word_is meteocast' -a 'place=' -d 'a name, looked up once'
complete -c infohost -n '__infohost_word_is meteocast' -a 'days=' -d 'forecast days, 1 to 7'
complete -c infohost -n '__infohost_word_is meteocast' -a 'hours=' -d 'hourly steps, 0 to 48'
complete -c infohost -n '__infohost_word_is meteocast' -a 'air=' -d 'eu, us or none'
complete -c infohost -n '__infohost_word_is meteocast' -a 'wind= pressure=' -d 'the units of speeds and pressures'
complete -c infohost -n '__infohost_word_is alertfeed' -a 'source=nws source=meteoalarm' -d 'the warning service'
complete -c infohost -n '__infohost_word_is alertfeed' -a 'latitude= longitude=' -d 'decimal degrees (nws)'
complete -c infohost -n '__infohost_word_is alertfeed' -a 'country= region=' -d 'the feed and its area (meteoalarm)'
complete -c infohost -n '__infohost_word_is alertfeed' -a 'language=' -d 'the feed texts in this language'
complete -c infohost -n '__infohost_word_is alertfeed' -a 'contact=' -d 'your address, for the User-Agent'
complete -c infohost -n '__infohost_word_is ecbrates' -a 'list=' -d 'currency codes, or *'
complete -c infohost -n '__infohost_word_is ecbrates' -a 'base=' -d 'the currency of the rates, EUR unless set'
complete -c infohost -n '__infohost_word_is metarfeed' -a 'ICAO=' -d 'one to four station codes'
complete -c infohost -n '__infohost_word_is metnocast' -a 'latitude= longitude=' -d 'decimal degrees'
complete -c infohost -n '__infohost_word_is metnocast' -a 'days= hours=' -d 'forecast days 1 to 7, hourly steps 0 to 48'
complete -c infohost -n '__infohost_word_is metnocast' -a 'contact=' -d 'the address the User-Agent names'

complete -c infohost -l config -r -F -d 'the configuration file'
complete -c infohost -l once -d 'one round, then exit'
complete -c infohost -l demo -d 'offline, against sample documents'
complete -c infohost -l format -x -a 'text json waybar i3bar i3blocks polybar' -d 'the output format'
complete -c infohost -l template -x -d 'the short text of the bar formats'
complete -c infohost -l instance -x -a '(__infohost_instances)' -d 'run only this instance'
complete -c infohost -s c -l celsius -d 'degrees Celsius'
complete -c infohost -s f -l fahrenheit -d 'degrees Fahrenheit'
complete -c infohost -l suffix -x -d 'the unit after every temperature'
complete -c infohost -l interval -x -d 'seconds between rounds, 1 to 60'
complete -c infohost -l store -d 'with --once: print the settings after the output'
complete -c infohost -l info -d 'the older spelling of info'
complete -c infohost -s h -l help -d 'the usage text'
complete -c infohost -l version -d 'the version and the libraries'
