function filters_off (h, channel)
  % The input's analog and digital anti-alias filters off: it sees the
  % source itself, without a filter's delay or ripple.
  assert (qda7720 ('setAntiAliasAnalog', h, channel, 'ANTI_ALIAS_ANALOG_OFF'), int32 (0));
  assert (qda7720 ('setAntiAliasDigital', h, channel, 'ANTI_ALIAS_DIGITAL_OFF'), int32 (0));
end
